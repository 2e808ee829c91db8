#pragma once
// A fresh folder per test under the system's temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/TempFolder.h"

class TempFolderTest : public ::testing::Test {
protected:
    // Writes `content` to the file `name` in the folder and returns its path.
    std::string Write(std::string_view name, std::string_view content) {
        const std::filesystem::path path = m_folder / name;
        stg_test::WriteFile(path, std::string(content));
        return path.string();
    }

    stg_test::TempFolder m_temp{"sdk_bridge"};
    const std::filesystem::path m_folder = m_temp.path();
};
