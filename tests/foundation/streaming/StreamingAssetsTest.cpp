#include "foundation/streaming/StreamingAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/jni/JavaSide.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using LumoFramework::StreamingAssets;

using stg_test::WriteFile;

// The application's packaged files, served by the activity's asset manager from a folder; the
// same layout for every test, since directory listings are kept for the life of the process.
class StreamingAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(m_root / "a.txt", "hello");
        WriteFile(m_root / "dir/b.txt", "hi\xC3\xA9\x7F\x80!");
        WriteFile(m_root / "dir/empty.txt", "");
        WriteFile(m_root / "dir/sub/c.txt", "deep");
        WriteFile(m_base.path() / "outside.txt", "secret");
        ASSERT_TRUE(engine::jni::SetPackagedFilesFolder(m_root));
    }
    void TearDown() override { engine::jni::SetPackagedFilesFolder({}); }

    stg_test::TempFolder m_base{"stg-streaming"};
    fs::path m_root = m_base.path() / "package";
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
    EXPECT_FALSE(StreamingAssets::Existed("dir/sub/late.txt"));
    WriteFile(m_root / "dir/sub/late.txt", "late");
    // The listing was kept; the file itself is read afresh.
    EXPECT_FALSE(StreamingAssets::Existed("dir/sub/late.txt"));
    EXPECT_EQ(StreamingAssets::ReadAllText("dir/sub/late.txt"), "late");
    fs::remove(m_root / "dir/sub/late.txt");
}

}  // namespace
