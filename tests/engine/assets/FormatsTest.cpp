// The file formats on their own: digests, signatures, manifests, bundles, settings.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Digest.h"
#include "engine/assets/Files.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Signature.h"
#include "engine/core/Log.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"
#include "tests/engine/assets/AssetsTestSupport.h"

namespace {

using assets_test::WriteFile;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(AssetDigests, KnownValues) {
    // The CRC of these nine digits and the SHA-256 of "abc" are well-known test values, so an
    // implementation that merely agrees with itself would not pass.
    EXPECT_EQ(engine::Crc32(std::string_view("123456789")), 0xCBF43926U);
    EXPECT_EQ(engine::Crc32(std::string_view("")), 0U);
    EXPECT_EQ(engine::Sha256Hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The length 3 is needed because the expected text begins with a zero byte and would otherwise
    // end there. Digits of either case are taken, while an odd count or a character that is no
    // digit gives nullopt.
    EXPECT_EQ(engine::FromHex("00ff7A"), std::string("\x00\xff\x7a", 3));
    EXPECT_EQ(engine::FromHex("0"), std::nullopt);
    EXPECT_EQ(engine::FromHex("zz"), std::nullopt);
}

TEST(AssetSignatures, OnlyTheExactMessageUnderTheRightKeyVerifies) {
    const auto pair = engine::GenerateSigningKeyPair();
    const auto other = engine::GenerateSigningKeyPair();
    ASSERT_TRUE(pair && other);
    std::string error;
    EXPECT_EQ(engine::PublicKeyOfPrivate(pair->privatePem, error), pair->publicHex);
    const std::string message = R"({"package": "DefaultPackage"})";
    const std::optional<std::string> signature =
        engine::SignMessage(pair->privatePem, engine::AsBytes(message), error);
    ASSERT_TRUE(signature.has_value()) << error;
    // The cases below rely on this size: flipping byte 10 and cutting to 63 bytes both need a
    // longer signature.
    ASSERT_EQ(signature->size(), engine::kSignatureSize);

    // XOR with 1 changes a single bit and keeps the length, so both altered texts get past the
    // length check and must fail in the signature check itself.
    std::string flippedMessage = message;
    flippedMessage[3] ^= 1;
    std::string flippedSignature = *signature;
    flippedSignature[10] ^= 1;
    struct Case {
        const char* name;
        std::string key;
        std::string message;
        std::string signature;
        std::string errorPart;  // empty: verifies
    };
    // Each bad key breaks one rule only: 64 times 'g' has the right length but no hexadecimal
    // digits, and dropping two characters leaves 62 good digits.
    const Case cases[] = {
        {"sound", pair->publicHex, message, *signature, ""},
        {"another key", other->publicHex, message, *signature, "does not match"},
        {"a changed message", pair->publicHex, flippedMessage, *signature, "does not match"},
        {"a changed signature", pair->publicHex, message, flippedSignature, "does not match"},
        {"a short signature", pair->publicHex, message, signature->substr(0, 63), "63 bytes"},
        {"no signature", pair->publicHex, message, "", "0 bytes"},
        {"a key that is no hex", std::string(64, 'g'), message, *signature, "64 hexadecimal"},
        {"a short key", pair->publicHex.substr(2), message, *signature, "64 hexadecimal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // An empty errorPart means that verification must return true. Otherwise it must return
        // false and the reason must contain that part, so a refusal for some other cause fails the
        // case.
        EXPECT_EQ(engine::VerifySignature(c.key, engine::AsBytes(c.message),
                                          engine::AsBytes(c.signature), why),
                  c.errorPart.empty());
        if (!c.errorPart.empty()) {
            EXPECT_TRUE(Contains(why, c.errorPart)) << why;
        }
    }
    EXPECT_FALSE(engine::SignMessage("not a key", engine::AsBytes(message), error).has_value());
    EXPECT_TRUE(Contains(error, "PEM")) << error;
}

// A small manifest that parses as it stands, used as the starting point for the spoiled ones. The
// hash, spliced in between two raw strings, has the right form of 64 lower-case hexadecimal digits
// but belongs to no real file; that is enough, since Parse is given the manifest's bytes alone.
Json SoundManifest() {
    return Json::parse(R"({"format": "stg-manifest-1", "package": "DefaultPackage", "version": "1",
        "sequence": 1700000000,
        "bundles": [{"name": "entry", "file": "entry_00.bundle", "size": 100, "crc": 7,
                     "sha256": ")" +
                       std::string(64, 'a') + R"("}],
        "assets": [{"path": "Assets/A.prefab", "bundle": "entry"}]})");
}

TEST(AssetManifests, WriteAndParseAgree) {
    std::string error;
    const std::string text = SoundManifest().dump();
    const auto manifest = engine::PackageManifest::Parse(engine::AsBytes(text), error);
    ASSERT_TRUE(manifest.has_value()) << error;
    EXPECT_EQ(manifest->bundles.at(0).crc, 7U);
    EXPECT_EQ(manifest->sequence, 1700000000U);
    const std::string written = manifest->Write();
    const auto again = engine::PackageManifest::Parse(engine::AsBytes(written), error);
    ASSERT_TRUE(again.has_value()) << error;
    // Only the second round is compared as text. The first input may differ from Write's layout,
    // but what Write produced must come out unchanged after being parsed and written again.
    EXPECT_EQ(again->Write(), written);
}

TEST(AssetManifests, MalformedManifestsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        std::string errorPart;
    };
    // Each entry breaks one rule of the sound manifest. The numeric ones sit at the limits:
    // 4294967296 is 2^32, one more than a 32-bit CRC can hold, and a sequence of exactly 2^53 is
    // already refused.
    const Case cases[] = {
        {"another format", [](Json& m) { m["format"] = "stg-manifest-2"; }, "format"},
        {"an unknown key", [](Json& m) { m["extra"] = 1; }, "unknown key \"extra\""},
        {"a package name with a slash", [](Json& m) { m["package"] = "a/b"; }, "safe name"},
        {"a bundle file leaving the folder",
         [](Json& m) { m["bundles"][0]["file"] = "../x.bundle"; }, "file name"},
        {"a bundle file of another kind", [](Json& m) { m["bundles"][0]["file"] = "x.so"; },
         "ending in \".bundle\""},
        {"a negative size", [](Json& m) { m["bundles"][0]["size"] = -1; }, "\"size\""},
        {"a CRC past 32 bits", [](Json& m) { m["bundles"][0]["crc"] = 4294967296ULL; }, "\"crc\""},
        {"a short hash", [](Json& m) { m["bundles"][0]["sha256"] = "abc"; }, "sha256"},
        {"an upper-case hash", [](Json& m) { m["bundles"][0]["sha256"] = std::string(64, 'A'); },
         "sha256"},
        {"a bundle twice", [](Json& m) { m["bundles"].push_back(m["bundles"][0]); },
         "earlier bundle"},
        {"an asset in no bundle", [](Json& m) { m["assets"][0]["bundle"] = "nope"; },
         "is not listed"},
        {"an asset twice", [](Json& m) { m["assets"].push_back(m["assets"][0]); }, "twice"},
        {"no bundle list", [](Json& m) { m.erase("bundles"); }, "must be lists"},
        {"no sequence", [](Json& m) { m.erase("sequence"); }, "\"sequence\""},
        {"a negative sequence", [](Json& m) { m["sequence"] = -1; }, "\"sequence\""},
        {"a sequence as text", [](Json& m) { m["sequence"] = "7"; }, "\"sequence\""},
        {"a sequence past 2^53", [](Json& m) { m["sequence"] = 1ULL << 53; }, "\"sequence\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manifest for each case keeps the changes from adding up, so the error looked for
        // below can only come from this case's change.
        Json manifest = SoundManifest();
        c.spoil(manifest);
        std::string error;
        const std::string text = manifest.dump();
        EXPECT_FALSE(engine::PackageManifest::Parse(engine::AsBytes(text), error).has_value());
        EXPECT_TRUE(Contains(error, c.errorPart)) << error;
    }
    std::string error;
    EXPECT_FALSE(engine::PackageManifest::Parse(engine::AsBytes("not json"), error).has_value());
}

class BundleFiles : public ::testing::Test {
protected:
    // A bundle file as stg-pack writes it: head, then data.
    fs::path Write(const std::string& data, const std::string& name = "b.bundle") {
        // The size and CRC in the head cover the data alone, not the head. They are worked out
        // from whatever is passed in, so even damaged data gets a head that agrees with it.
        const fs::path file = folder / name;
        WriteFile(file, engine::WriteBundleHead(data.size(), engine::Crc32(data)) + data);
        return file;
    }

    assets_test::TempFolder temp;
    // Bound from temp.path(), so temp must stay declared before it.
    const fs::path& folder = temp.path();
};

TEST_F(BundleFiles, EachKindLoadsAsItsAssetClassOnly) {
    // One asset of each kind in a single bundle. The byte asset is built with an explicit length,
    // because it begins with a zero byte that would end a plain C string.
    const std::string data = engine::WriteBundleData(
        "mixed",
        {{"Assets/Entry/Corvid.prefab", engine::BundleAssetKind::Template,
          R"({"objects": [{"name": "Corvid"}]})"},
         {"Assets/Lists/List.txt", engine::BundleAssetKind::Text, "[\"a\"]"},
         {"Assets/Dlls/A.dll.bytes", engine::BundleAssetKind::Bytes, std::string("\0\1\2", 3)},
         {"Assets/Art/logo.sprite.json", engine::BundleAssetKind::Sprite, R"({"size": [8, 4]})"}});
    const fs::path file = Write(data);
    auto bundle =
        engine::AssetBundle::LoadFromFile(file, engine::Crc32(data), engine::kBundleHeadSize);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "mixed");
    EXPECT_EQ(bundle->GetAllAssetNames().size(), 4U);

    struct Case {
        std::string path;
        const engine::TypeInfo* type;
        std::string name;  // empty: refused
    };
    // An asset loads as its own class or as the base class Asset, and is refused as a sibling
    // class. The expected names show what is cut from the path: A.dll.bytes loses only its last
    // extension and becomes A.dll, while logo.sprite.json loses both and becomes logo.
    const Case cases[] = {
        {"Assets/Entry/Corvid.prefab", engine::TypeInfo::Of<engine::TemplateAsset>(), "Corvid"},
        {"Assets/Entry/Corvid.prefab", engine::TypeInfo::Of<engine::Asset>(), "Corvid"},
        {"Assets/Entry/Corvid.prefab", engine::TypeInfo::Of<engine::TextAsset>(), ""},
        {"Assets/Lists/List.txt", engine::TypeInfo::Of<engine::TextAsset>(), "List"},
        {"Assets/Dlls/A.dll.bytes", engine::TypeInfo::Of<engine::TextAsset>(), "A.dll"},
        {"Assets/Art/logo.sprite.json", engine::TypeInfo::Of<engine::Sprite>(), "logo"},
        {"Assets/Art/logo.sprite.json", engine::TypeInfo::Of<engine::TemplateAsset>(), ""},
        {"Assets/Missing.txt", engine::TypeInfo::Of<engine::Asset>(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " as " + c.type->name());
        std::string error;
        engine::Asset* asset = bundle->LoadAsset(c.path, *c.type, error);
        if (c.name.empty()) {
            EXPECT_EQ(asset, nullptr);
            EXPECT_FALSE(error.empty());
        } else {
            ASSERT_NE(asset, nullptr) << error;
            EXPECT_EQ(asset->name(), c.name);
            EXPECT_EQ(asset->assetPath(), c.path);
        }
    }
    std::string error;
    // LoadAsset returns the base class, so the cast is needed to reach the bytes; it gives null if
    // the asset were of another class.
    auto* bytes = dynamic_cast<engine::TextAsset*>(bundle->LoadAsset(
        "Assets/Dlls/A.dll.bytes", *engine::TypeInfo::Of<engine::TextAsset>(), error));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->bytes(), std::string("\0\1\2", 3));
    // Built once, then kept.
    EXPECT_EQ(
        bundle->LoadAsset("Assets/Dlls/A.dll.bytes", *engine::TypeInfo::Of<engine::Asset>(), error),
        bytes);
}

TEST_F(BundleFiles, DamagedBundlesAreRefused) {
    const std::string data =
        engine::WriteBundleData("b", {{"Assets/A.txt", engine::BundleAssetKind::Text, "hello"}});
    const std::uint32_t crc = engine::Crc32(data);
    // The table of contents starts at byte 12 and the four bytes before it hold its length. Here
    // the table no longer begins as it should, while its length stays right.
    std::string badTable = data;
    badTable[12] = '[';  // the table's first character
    // Replaces bytes 8 to 11, the table's length, with a number far larger than the data, 65535 if
    // read low byte first. The explicit length 4 keeps the two zero bytes.
    std::string shortTable =
        data.substr(0, 8) + std::string("\xff\xff\x00\x00", 4) + data.substr(12);
    // The table still promises the five bytes of "hello", but the last two are cut off.
    const std::string pastEnd =
        engine::WriteBundleData("b", {{"Assets/A.txt", engine::BundleAssetKind::Text, "hello"}})
            .substr(0, data.size() - 2);
    struct Case {
        const char* name;
        std::string data;
        std::uint32_t crc;
        std::uint64_t offset;
        std::string errorPart;
    };
    // Only the first case gives a CRC, wrong by one bit. The others pass 0 and expect different
    // errors, so 0 must not be compared with the data; otherwise the damage would not reach the
    // check each case is about. The offset 1 << 20 is 1048576, well past the end of this small
    // file.
    const Case cases[] = {
        {"a wrong CRC", data, crc ^ 1U, engine::kBundleHeadSize, "CRC"},
        {"no head skipped", data, 0, 0, "no bundle data"},
        {"an offset past the end", data, 0, 1 << 20, "fewer than the offset"},
        {"a malformed table", badTable, 0, engine::kBundleHeadSize, "table of contents"},
        {"a table past the end", shortTable, 0, engine::kBundleHeadSize, "runs past the end"},
        {"an asset past the end", pastEnd, 0, engine::kBundleHeadSize, "runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const fs::path file = Write(c.data);
        EXPECT_EQ(engine::AssetBundle::Open(file, c.crc, c.offset, error), nullptr);
        EXPECT_TRUE(Contains(error, c.errorPart)) << error;
    }
    // LoadFromFile has no error parameter: it returns null and the reason goes to the log, so the
    // capture must exist before the call.
    engine::ScopedLogCapture log;
    EXPECT_EQ(engine::AssetBundle::LoadFromFile(folder / "missing.bundle"), nullptr);
    EXPECT_TRUE(log->Contains("cannot open"));
}

// A package file is replaced through a temporary file of its own: a link planted under the name
// a writer might pick is not written through, a link in the file's place is replaced and not
// followed, and nothing is left beside the file.
TEST_F(BundleFiles, AtomicWritesNeitherFollowNorLeaveLinks) {
    // The victim lies in a folder of its own, so it does not count among the files beside the
    // bundle at the end.
    assets_test::TempFolder outside;
    const fs::path victim = outside.path() / "victim";
    WriteFile(victim, "keep me");
    const fs::path file = folder / "cache" / "b.bundle";
    fs::create_directories(file.parent_path());
    fs::create_symlink(victim, file.string() + ".tmp");
    ASSERT_TRUE(engine::WriteFileAtomically(file, "first"));
    // Clears up after the first write. A planted link left here would be counted in the last
    // check, and create_symlink throws if the file's name is still taken. Removing a name that is
    // already gone is no error.
    fs::remove(file.string() + ".tmp");
    fs::remove(file);
    fs::create_symlink(victim, file);
    ASSERT_TRUE(engine::WriteFileAtomically(file, "second"));

    // Read after both writes, so this one check covers the link under the temporary name and the
    // link in the file's place.
    EXPECT_EQ(engine::ReadFileBytes(victim), "keep me");
    // symlink_status looks at the entry itself; status would follow a link and call it a regular
    // file too.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(engine::ReadFileBytes(file), "second");
    // The distance from begin to end counts the entries: one means that the file stands alone,
    // with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

}  // namespace
