#include "engine/core/FolderLock.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Two launchers on one data folder would clear and overwrite each other's files: the second
// holder is refused at once, and the folder is free again when the first lets go.
TEST(FolderLock, OneHolderAtATime) {
    const stg_test::TempFolder temp("stg-folder-lock");
    const fs::path data = temp.path() / "data";

    auto first = std::make_unique<engine::FolderLock>(data);
    EXPECT_TRUE(first->held()) << first->error();
    EXPECT_TRUE(fs::is_directory(data)) << "a missing folder is made";

    const engine::FolderLock second(data);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.busy());
    EXPECT_NE(second.error().find("locked by another holder"), std::string::npos) << second.error();

    first.reset();
    const engine::FolderLock third(data);
    EXPECT_TRUE(third.held()) << third.error();

    // Something that is not a folder cannot be locked, and is not taken for a busy one.
    stg_test::WriteFile(temp.path() / "file", "x");
    const engine::FolderLock notAFolder(temp.path() / "file");
    EXPECT_FALSE(notAFolder.held());
    EXPECT_FALSE(notAFolder.busy());
    EXPECT_NE(notAFolder.error().find("cannot open the folder"), std::string::npos)
        << notAFolder.error();
}

}  // namespace
