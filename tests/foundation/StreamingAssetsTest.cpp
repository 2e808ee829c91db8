/*
 * Checks that packaged files can be read as text and looked up by name through directory listings.
 * Each test gets a small folder tree under the temporary directory, which the fixture writes first
 * and then registers as the application's package. Reading goes to the file each time, while a
 * lookup relies on a listing that outlives the single test, so tests must not leave the tree
 * changed in a way that others could notice.
 */
#include "foundation/StreamingAssets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/jni/JavaSide.h"

namespace {

namespace fs = std::filesystem;
using LumoFramework::StreamingAssets;

// Missing parent folders are made on the way, so nested files can be written in any order. Binary
// mode keeps the bytes unchanged, and the stream closes on return, so the file is complete by
// then.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The application's packaged files, served by the activity's asset manager from a folder; the
// same layout for every test, since directory listings are kept for the life of the process.
class StreamingAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run side by side out of each other's
        // folders. Leftovers from an earlier process with the same number are cleared next.
        m_base = fs::path(::testing::TempDir()) / ("stg-streaming-" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        m_root = m_base / "package";
        WriteFile(m_root / "a.txt", Bytes("hello"));
        // 0x7F is the highest byte that ASCII keeps. 0xC3, 0xA9 and 0x80 lie above it, so the two
        // bytes of one UTF-8 character read back as two question marks.
        WriteFile(m_root / "dir/b.txt", {'h', 'i', 0xC3, 0xA9, 0x7F, 0x80, '!'});
        WriteFile(m_root / "dir/empty.txt", {});
        WriteFile(m_root / "dir/sub/c.txt", Bytes("deep"));
        // Placed beside the package, not in it, so that "../outside.txt" names a file that really
        // exists and still has to be refused.
        WriteFile(m_base / "outside.txt", Bytes("secret"));
        ASSERT_TRUE(engine::jni::SetPackagedFilesFolder(m_root));
    }
    void TearDown() override {
        // The package is unregistered before its folder is deleted, so it never points at a
        // missing folder.
        engine::jni::SetPackagedFilesFolder({});
        fs::remove_all(m_base);
    }

    fs::path m_base;
    fs::path m_root;
};

TEST_F(StreamingAssetsTest, ReadAllTextReadsAPackagedFileAsAscii) {
    struct Case {
        const char* path;
        std::string text;
    };
    const Case cases[] = {
        {"a.txt", "hello"},
        {"dir/b.txt", "hi??\x7F?!"},  // every byte above 127 is a question mark
        {"dir/empty.txt", ""},
        {"dir/sub/c.txt", "deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::ScopedLogCapture capture;
        EXPECT_EQ(StreamingAssets::ReadAllText(c.path), c.text);
        // An empty result alone can't tell an empty file from a failed read. For "dir/empty.txt"
        // it is the absence of errors that proves the read worked.
        EXPECT_EQ(capture->Count(engine::LogLevel::Error), 0u);
    }
}

TEST_F(StreamingAssetsTest, AFileThatIsNotPackagedReadsEmptyWithTheJavaError) {
    for (const char* path : {"missing.txt", "dir", "../outside.txt"}) {
        SCOPED_TRACE(path);
        engine::ScopedLogCapture capture;
        EXPECT_EQ(StreamingAssets::ReadAllText(path), "");
        EXPECT_TRUE(capture->Contains("java.io.FileNotFoundException"));
    }
}

TEST_F(StreamingAssetsTest, ExistedLooksTheNameUpInItsDirectorysListing) {
    struct Case {
        const char* path;
        bool exists;
    };
    // "dir/" has no name after its slash, so nothing in the listing matches. A folder that doesn't
    // exist gives false as well.
    const Case cases[] = {
        {"a.txt", true},  // a bare name: the package's root listing
        {"dir/b.txt", true},      {"dir/sub/c.txt", true},
        {"dir/sub", true},  // folders are listed too
        {"missing.txt", false},   {"dir/missing.txt", false},
        {"nowhere/a.txt", false}, {"dir/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StreamingAssets::Existed(c.path), c.exists);
    }
    EXPECT_TRUE(StreamingAssets::GetFilesInDir("dir").contains("empty.txt"));
}

TEST_F(StreamingAssetsTest, ADirectoryIsListedOnceForTheLifeOfTheProcess) {
    // This first lookup makes sure "dir/sub" has been listed before late.txt is written.
    EXPECT_FALSE(StreamingAssets::Existed("dir/sub/late.txt"));
    WriteFile(m_root / "dir/sub/late.txt", Bytes("late"));
    // The listing was kept; the file itself is read afresh.
    EXPECT_FALSE(StreamingAssets::Existed("dir/sub/late.txt"));
    EXPECT_EQ(StreamingAssets::ReadAllText("dir/sub/late.txt"), "late");
    fs::remove(m_root / "dir/sub/late.txt");
}

}  // namespace
