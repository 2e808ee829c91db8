#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/jni/Values.h"
#include "tests/engine/jni/JniTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
namespace names = engine::jni::names;
using engine::jni::CallMethod;
using engine::jni::JLocal;
using Bytes = std::vector<std::uint8_t>;

void WriteFile(const fs::path& path, const Bytes& bytes) {
    // Built from iterators, so zero bytes are kept and don't end the content.
    stg_test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A packaged-files folder with a file beside it that no packaged path may reach, and the
// activity and asset manager reached the way native code reaches them.
class PackagedFiles : public jnitest::JniTest {
protected:
    void SetUp() override {
        JniTest::SetUp();
        m_temp.emplace("stg-packaged");
        m_base = m_temp->path();
        m_root = m_base / "package";
        // b.bin holds the values around the signed limit of a Java byte, and outside.txt really
        // exists, so a path that fails to reach it fails for leaving the folder and not for lack
        // of a file.
        WriteFile(m_root / "a.txt", Text("hello"));
        WriteFile(m_root / "dir/b.bin", {0, 1, 127, 128, 255});
        WriteFile(m_root / "dir/sub/empty.txt", {});
        WriteFile(m_base / "outside.txt", Text("secret"));
        ASSERT_TRUE(engine::jni::SetPackagedFilesFolder(m_root));

        const engine::jni::JClass player = engine::jni::JClass::Find(names::kPlayer);
        std::optional<JLocal> activity = engine::jni::GetStaticObjectField(
            player, names::kCurrentActivity, names::kCurrentActivitySignature);
        ASSERT_TRUE(activity && *activity);
        // The activity and the manager are kept as JObject members because they are used after the
        // local handles of this function have gone.
        m_activity = engine::jni::JObject(*activity);
        std::optional<JLocal> assets =
            CallMethod<JLocal>(m_activity, "getAssets", names::kGetAssetsSignature);
        ASSERT_TRUE(assets && *assets);
        m_assets = engine::jni::JObject(*assets);
    }
    void TearDown() override {
        // The folder setting is cleared first, so it doesn't name a directory that has already
        // been removed.
        engine::jni::SetPackagedFilesFolder({});
        m_temp.reset();
    }

    std::optional<bool> Exists(std::string_view path) {
        return CallMethod<bool>(m_activity, "CheckAssetExist", names::kCheckAssetExistSignature,
                                path);
    }

    // Reads a packaged file as native code does: open, ask "available", one "read([B)I" of
    // that many bytes, close.
    std::optional<Bytes> Read(std::string_view path) {
        // A Java exception from open arrives here as no value, so the helper returns before there
        // is a stream to read or close.
        std::optional<JLocal> stream =
            CallMethod<JLocal>(m_assets, "open", names::kOpenSignature, path);
        if (!stream || !*stream) return std::nullopt;
        std::optional<std::int32_t> available =
            CallMethod<std::int32_t>(*stream, "available", "()I");
        if (!available) return std::nullopt;
        // The buffer is a Java array that Java fills; its bytes reach C++ only with the ToBytes
        // call after the read.
        JLocal buffer = engine::jni::NewByteArray(static_cast<std::size_t>(*available));
        std::optional<std::int32_t> read =
            CallMethod<std::int32_t>(*stream, "read", "([B)I", buffer);
        // Close comes before the result of the read is examined, so the stream is closed even when
        // reading failed.
        EXPECT_TRUE(CallMethod<void>(*stream, "close", "()V"));
        if (!read) return std::nullopt;
        std::optional<Bytes> bytes = engine::jni::ToBytes(buffer.get());
        if (!bytes) return std::nullopt;
        // An empty stream reads -1: nothing.
        bytes->resize(static_cast<std::size_t>(std::max(*read, 0)));
        return bytes;
    }

    std::optional<std::vector<std::string>> List(std::string_view dir) {
        std::optional<JLocal> listed =
            CallMethod<JLocal>(m_assets, "list", names::kListSignature, dir);
        if (!listed) return std::nullopt;
        return engine::jni::ToStrings(listed->get());
    }

    // Optional so that the folder can be created in SetUp and dropped in TearDown at a chosen
    // moment.
    std::optional<stg_test::TempFolder> m_temp;
    fs::path m_base;
    fs::path m_root;
    engine::jni::JObject m_activity;
    engine::jni::JObject m_assets;
};

TEST_F(PackagedFiles, TheActivityChecksWhetherAFileIsPackaged) {
    struct Case {
        const char* path;
        bool exists;
    };
    // A dot segment inside the folder is accepted. In "dir/../../outside.txt" the first ".."
    // returns to the package folder and the second leaves it, so the answer is false although the
    // file exists.
    const Case cases[] = {
        {"a.txt", true},
        {"dir/b.bin", true},
        {"dir/sub/empty.txt", true},
        {"dir/./b.bin", true},
        {"missing.txt", false},
        {"dir", false},  // a folder is no file
        {"", false},
        {"../outside.txt", false},
        {"dir/../../outside.txt", false},
        {"/etc/hostname", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Exists(c.path), c.exists);
    }
}

TEST_F(PackagedFiles, TheAssetManagerOpensAndReadsWholeFiles) {
    struct Case {
        const char* path;
        Bytes content;
    };
    // For the empty file available gives 0 and read gives -1; the result must be an empty list of
    // bytes, not a missing one.
    const std::vector<Case> cases = {
        {"a.txt", Text("hello")},
        {"dir/b.bin", {0, 1, 127, 128, 255}},
        {"dir/sub/empty.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Read(c.path), c.content);
    }
    jnitest::ExpectNoPendingException();
}

TEST_F(PackagedFiles, OpeningAFileThatIsNotPackagedFailsWithAJavaException) {
    for (const char* path : {"missing.txt", "dir", "../outside.txt", "/etc/hostname"}) {
        SCOPED_TRACE(path);
        // A new capture for each path, so an exception logged for an earlier path can't satisfy
        // the check for this one.
        engine::ScopedLogCapture capture;
        EXPECT_EQ(Read(path), std::nullopt);
        EXPECT_TRUE(capture->Contains("java.io.FileNotFoundException"));
        jnitest::ExpectNoPendingException();
    }
}

TEST_F(PackagedFiles, TheAssetManagerListsADirectory) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* dir;
        Names names;
    };
    // Only direct children are listed, folders included, and the order is compared too. A file, a
    // missing folder and ".." give an empty list, not a failure.
    const std::vector<Case> cases = {
        {"", {"a.txt", "dir"}},
        {"dir", {"b.bin", "sub"}},
        {"dir/", {"b.bin", "sub"}},
        {"dir/sub", {"empty.txt"}},
        {"a.txt", {}},
        {"missing", {}},
        {"..", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(List(c.dir), c.names);
    }
}

TEST_F(PackagedFiles, AManagerAlreadyHandedOutFollowsTheFolder) {
    const fs::path other = m_base / "other";
    WriteFile(other / "new.txt", Text("new"));
    // m_activity and m_assets were fetched in SetUp under the old folder and are not fetched
    // again, so they must look up the current folder at each call.
    ASSERT_TRUE(engine::jni::SetPackagedFilesFolder(other));
    EXPECT_EQ(Exists("a.txt"), false);
    EXPECT_EQ(Read("new.txt"), Text("new"));

    // An empty path leaves no folder at all: nothing exists, and listing the top succeeds with no
    // names.
    ASSERT_TRUE(engine::jni::SetPackagedFilesFolder({}));
    EXPECT_EQ(Exists("new.txt"), false);
    EXPECT_EQ(List(""), std::vector<std::string>{});
}

}  // namespace
