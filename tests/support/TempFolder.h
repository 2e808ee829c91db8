#pragma once
// Test helpers for work on files: a private temporary folder and a one-call file writer.

#include <filesystem>
#include <string>
#include <string_view>

namespace stg_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "stg-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Writes content to path whole, creating the folders on the way.
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace stg_test
