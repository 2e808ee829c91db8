/*
 * Makes the folder, opens it and asks once for an exclusive flock without waiting. The descriptor
 * reaches m_fd only after the lock is taken, so a failed attempt leaves the destructor nothing to
 * close.
 */
#include "engine/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    std::error_code made;
    // A failure here is not reported; the open below then decides, with its own errno.
    std::filesystem::create_directories(folder, made);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = "cannot open the folder " + folder.string() + ": " + std::strerror(errno);
        return;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Read errno before close, which may overwrite it.
        m_busy = errno == EWOULDBLOCK;
        m_error = m_busy
                      ? "the folder " + folder.string() + " is locked by another holder"
                      : "cannot lock the folder " + folder.string() + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor releases the lock
}

}  // namespace engine
