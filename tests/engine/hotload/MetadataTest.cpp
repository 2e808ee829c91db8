/*
 * Checks reading, writing and registering of the binary metadata that describes a module. A
 * builder here lays the bytes out by itself, so that the reader can be given damaged input and the
 * writer can be compared with an independent result. The table runs each input through both the
 * bare parser and a runtime, which must agree. The remaining tests cover the writer's limits on
 * names and what happens when one module is registered twice.
 */
#include "engine/hotload/Metadata.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HotloadTestSupport.h"
#include "engine/core/Log.h"

namespace {

using engine::hotload::MetadataStatus;
using hotloadtest::Bytes;

// A metadata file laid out field by field as docs/hotload.md describes it, independent of the
// writer, so that a damaged field can carry a valid checksum.
struct RawMetadata {
    std::string magic = "STGM";
    std::uint16_t version = 1;
    std::string name = "Stg.Engine.Core.dll";
    std::string payload = "engine.Component";
    // When false, the two length fields below are written as they stand, so a header can claim
    // lengths that its content does not have.
    bool lengthsFromFields = true;
    std::uint16_t nameLength = 0;
    std::uint32_t payloadLength = 0;
    bool checksumFromContent = true;

    // Writes 4 bytes of magic, 2 of version, 2 of name length and 4 of payload length, then name,
    // payload and a 32-byte SHA-256. With the defaults that is 12 + 19 + 16 + 32 = 79 bytes.
    Bytes Build() const {
        Bytes out(magic.begin(), magic.end());
        // Appends the lowest bytes of the value, least significant first, whatever the machine's
        // own byte order: version 1 becomes 01 00.
        const auto put = [&out](std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        };
        put(version, 2);
        put(lengthsFromFields ? name.size() : nameLength, 2);
        put(lengthsFromFields ? payload.size() : payloadLength, 4);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), payload.begin(), payload.end());
        std::uint8_t digest[SHA256_DIGEST_LENGTH] = {};
        // Hashes header, name and payload before the digest is appended, since it cannot cover
        // itself. Without this step the digest stays all zeros and does not match.
        if (checksumFromContent) SHA256(out.data(), out.size(), digest);
        out.insert(out.end(), digest, digest + sizeof(digest));
        return out;
    }
};

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Takes a plain function pointer, to which a lambda without captures converts, and applies it to a
// copy of the defaults. A case thus names just the field it damages, and Build then computes the
// checksum over the damaged content.
RawMetadata With(void (*change)(RawMetadata&)) {
    RawMetadata raw;
    change(raw);
    return raw;
}

TEST(MetadataTest, ValidationResults) {
    struct Case {
        const char* label;
        Bytes bytes;
        MetadataStatus expected;
    };
    const Bytes valid = RawMetadata().Build();
    Bytes flipped = valid;
    // Offset 14 is the third letter of the name, after the 12-byte header, and the flip turns "g"
    // into "G". The name stays printable and the lengths stay right, so the checksum alone can
    // catch it.
    flipped[14] ^= 0x20;  // a byte of the module name
    // Loses the last byte of the digest. The checksum is then incomplete too, so the expected
    // LengthMismatch shows that lengths are judged first.
    const Bytes cut(valid.begin(), valid.end() - 1);
    Bytes extended = valid;
    extended.push_back(0);
    const Case cases[] = {
        {"valid", valid, MetadataStatus::Ok},
        {"empty payload", With([](RawMetadata& m) { m.payload.clear(); }).Build(),
         MetadataStatus::Ok},
        {"empty file", {}, MetadataStatus::TooShort},
        {"header only", Bytes(valid.begin(), valid.begin() + 12), MetadataStatus::TooShort},
        {"other magic", With([](RawMetadata& m) { m.magic = "STGX"; }).Build(),
         MetadataStatus::BadMagic},
        {"a module instead",
         Text("\x7f"
              "ELF and then a lot more bytes than a header needs..."),
         MetadataStatus::BadMagic},
        {"version 0", With([](RawMetadata& m) { m.version = 0; }).Build(),
         MetadataStatus::UnsupportedVersion},
        {"version 2", With([](RawMetadata& m) { m.version = 2; }).Build(),
         MetadataStatus::UnsupportedVersion},
        {"one byte missing", cut, MetadataStatus::LengthMismatch},
        {"one byte more", extended, MetadataStatus::LengthMismatch},
        {"payload length past the end", With([](RawMetadata& m) {
                                            m.lengthsFromFields = false;
                                            // The name length stays correct, so that the payload
                                            // length is the one wrong field.
                                            m.nameLength =
                                                static_cast<std::uint16_t>(m.name.size());
                                            // The largest value the field can hold. Added up in 32
                                            // bits, 12 + 19 + 0xFFFFFFFF + 32 would wrap to 62,
                                            // less than the 79 bytes present, so the sum needs a
                                            // wider type to show that it runs past the end.
                                            m.payloadLength = 0xFFFFFFFFu;
                                        }).Build(),
         MetadataStatus::LengthMismatch},
        {"empty name", With([](RawMetadata& m) { m.name.clear(); }).Build(),
         MetadataStatus::BadModuleName},
        {"name with a line break", With([](RawMetadata& m) { m.name = "Stg\nEngine"; }).Build(),
         MetadataStatus::BadModuleName},
        {"name not ASCII", With([](RawMetadata& m) { m.name = "Stg.\xC3\xA9"; }).Build(),
         MetadataStatus::BadModuleName},
        {"changed byte", flipped, MetadataStatus::ChecksumMismatch},
        {"no checksum", With([](RawMetadata& m) { m.checksumFromContent = false; }).Build(),
         MetadataStatus::ChecksumMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::hotload::Metadata parsed;
        EXPECT_EQ(engine::hotload::ParseMetadata(c.bytes, parsed), c.expected);
        // A new runtime for each case, because the valid file would otherwise stay registered and
        // be found by the cases after it.
        engine::hotload::Runtime runtime;
        EXPECT_EQ(runtime.RegisterMetadata(c.bytes), c.expected);
        // A refused file must leave no entry behind, even if its name could be read before the
        // fault was met.
        EXPECT_EQ(runtime.FindMetadata("Stg.Engine.Core.dll") != nullptr,
                  c.expected == MetadataStatus::Ok);
    }
}

TEST(MetadataTest, WriterProducesTheDocumentedLayout) {
    const RawMetadata raw;
    const Bytes payload = Text(raw.payload);
    // Compared byte for byte with the independent builder. Parsing the writer's own output would
    // not notice a mistake that both share.
    EXPECT_EQ(engine::hotload::WriteMetadata(raw.name, payload), raw.Build());

    engine::hotload::Metadata parsed;
    ASSERT_EQ(engine::hotload::ParseMetadata(raw.Build(), parsed), MetadataStatus::Ok);
    EXPECT_EQ(parsed.moduleName, raw.name);
    EXPECT_EQ(parsed.payload, payload);
}

TEST(MetadataTest, WriterRefusesUnusableNames) {
    engine::ScopedLogCapture log;
    // Empty, one character too long, and containing a control character. The writer signals a
    // refusal by returning no bytes and logging one error.
    for (const std::string& name : {std::string(), std::string(256, 'a'), std::string("a\tb")}) {
        EXPECT_TRUE(engine::hotload::WriteMetadata(name, Text("x")).empty()) << name;
    }
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 3u);
    // 255 characters is the longest accepted name, although the 16-bit length field could hold
    // more. An empty payload is accepted as well.
    EXPECT_FALSE(engine::hotload::WriteMetadata(std::string(255, 'a'), {}).empty());
}

TEST(MetadataTest, SameFileAgainIsOkOtherContentForTheModuleConflicts) {
    engine::hotload::Runtime runtime;
    const RawMetadata first;
    const RawMetadata other = With([](RawMetadata& m) { m.payload = "engine.Transform"; });

    EXPECT_EQ(runtime.RegisterMetadata(first.Build()), MetadataStatus::Ok);
    // Registering identical content twice is harmless, so a caller may repeat it.
    EXPECT_EQ(runtime.RegisterMetadata(first.Build()), MetadataStatus::Ok);
    EXPECT_EQ(runtime.RegisterMetadata(other.Build()), MetadataStatus::Conflict);
    ASSERT_NE(runtime.FindMetadata(first.name), nullptr);
    // A conflict keeps what was registered first and does not replace it.
    EXPECT_EQ(runtime.FindMetadata(first.name)->payload, Text(first.payload));

    // Entries are kept by module name, so a second name does not conflict with the first.
    const RawMetadata another = With([](RawMetadata& m) { m.name = "Stg.Foundation.dll"; });
    EXPECT_EQ(runtime.RegisterMetadata(another.Build()), MetadataStatus::Ok);
    EXPECT_NE(runtime.FindMetadata("Stg.Foundation.dll"), nullptr);
}

}  // namespace
