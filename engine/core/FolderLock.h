#pragma once
// An exclusive lock on a folder, held for the life of the object: a second holder, in this
// process or in another, is refused at once instead of waiting. Programs that share nothing but
// a data folder use it so that one never clears or overwrites what the other is writing.
//
// It is an advisory lock (flock) on the folder itself, so it needs no file of its own (a
// read-only folder can be locked) and ends with the process however the process ends.

#include <filesystem>
#include <string>

namespace engine {

class FolderLock {
public:
    // Takes the lock on `folder`, which is created when missing.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // The lock is held.
    bool held() const { return m_fd >= 0; }
    // Not held because another holder has it.
    bool busy() const { return m_busy; }
    // Not held for another reason (the folder cannot be made or opened); what went wrong.
    const std::string& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_busy = false;
    std::string m_error;
};

}  // namespace engine
