/*
 * Reads whole files within a size limit, replaces files through a temporary one, and clears
 * temporaries that earlier writes left. System call failures come back as text, in
 * `StoredFileRead::error` or as the returned string. In a write the order carries the guarantee:
 * write, fsync, close, rename, then fsync the folder, with the temporary file unlinked when a step
 * up to the rename fails.
 */
#include "engine/core/StoredFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// "<file>.XXXXXX.tmp": the Xs become a unique part when the file is created.
constexpr std::string_view kUniquePart = ".XXXXXX";
// Its length, 4, tells mkostemps where the Xs end, and the leftover search matches the same
// suffix.
constexpr std::string_view kTempSuffix = ".tmp";

std::string ErrnoText(int error) {
    return std::strerror(error);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now; false (with errno set) when closing reports a failure.
    bool Close() {
        // Forgets the descriptor before closing, so the destructor cannot close the same number
        // again once it has been reused.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// A write may take fewer bytes than asked, so each round goes on from where the last one stopped.
// Zero bytes succeed without a call.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void Report(void (*onStep)(StoredFileStep), StoredFileStep step) {
    if (onStep != nullptr) onStep(step);
}

}  // namespace

StoredFileRead ReadStoredFile(const fs::path& file, std::size_t maxBytes) {
    StoredFileRead result;
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type check below uses the open descriptor, so it
    // judges the very file that is read, even if the path is swapped meanwhile.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            result.status = StoredFileRead::Status::Missing;
        } else {
            result.error =
                errno == ELOOP ? "it is a symbolic link, which is not followed" : ErrnoText(errno);
        }
        return result;
    }
    Descriptor descriptor(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = ErrnoText(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "it is not a regular file";
        return result;
    }
    const std::string tooLarge = "it holds more than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.error = tooLarge;
        return result;
    }
    // The reported size is only a first guess; the loop reads until end of file. With 100 bytes
    // and a limit of 1000, the full buffer grows to min(100 * 2 + 4096, 1001) = 1001, and the next
    // read gives 0 and ends it.
    result.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t size = 0;
    for (;;) {
        // One byte more than allowed, so that a file that grew since is noticed.
        if (size == result.bytes.size())
            result.bytes.resize(std::min(size * 2 + 4096, maxBytes + 1));
        const ssize_t n = ::read(fd, result.bytes.data() + size, result.bytes.size() - size);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = ErrnoText(errno);
            result.bytes.clear();
            return result;
        }
        size += static_cast<std::size_t>(n);
        if (size > maxBytes) {
            result.error = tooLarge;
            result.bytes.clear();
            return result;
        }
    }
    // Cuts off the unused room left by the last growth.
    result.bytes.resize(size);
    result.status = StoredFileRead::Status::Ok;
    return result;
}

std::string WriteStoredFile(const fs::path& file, std::string_view bytes,
                            void (*onStep)(StoredFileStep)) {
    std::string temp = file.string();
    temp += kUniquePart;
    temp += kTempSuffix;
    // Created with O_EXCL under a fresh name, readable and writable by the user alone.
    Descriptor descriptor(
        ::mkostemps(temp.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC));
    if (descriptor.get() < 0) {
        return "cannot create a temporary file beside " + file.string() + ": " + ErrnoText(errno);
    }
    const std::size_t half = bytes.size() / 2;
    bool ok = WriteAll(descriptor.get(), bytes.data(), half);
    if (ok) Report(onStep, StoredFileStep::PartlyWritten);
    ok = ok && WriteAll(descriptor.get(), bytes.data() + half, bytes.size() - half);
    ok = ok && ::fsync(descriptor.get()) == 0;
    // Saved because closing may overwrite errno; when the writes succeeded, the reason comes from
    // closing instead.
    const int writeErrno = errno;
    const bool closed = descriptor.Close();
    if (!ok || !closed) {
        const std::string reason = ErrnoText(ok ? errno : writeErrno);
        ::unlink(temp.c_str());
        return "cannot write " + temp + ": " + reason;
    }
    Report(onStep, StoredFileStep::Written);

    if (::rename(temp.c_str(), file.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        const std::string reason = ErrnoText(errno);
        ::unlink(temp.c_str());
        return "cannot replace " + file.string() + ": " + reason;
    }
    Report(onStep, StoredFileStep::Renamed);

    // Makes the rename itself durable. The file is already whole either way, so a failure here
    // is only worth a warning.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderDescriptor.get() < 0 || ::fsync(folderDescriptor.get()) != 0) {
        Log::Warning("cannot flush the folder " + folder.string() + ": " + ErrnoText(errno));
    }
    return {};
}

void RemoveStoredFileLeftovers(const fs::path& file) {
    // "<file>.<unique>.tmp", and "<file>.tmp" of the writers before unique names.
    const std::string prefix = file.filename().string() + ".";
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    // A folder that cannot be opened sets `error`, and nothing is removed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The dot ending the prefix may also be the one starting the suffix, hence the minus 1:
        // "save.tmp" for "save" has 5 + 4 - 1 = 8 characters. What stands between them is not
        // checked, so the temporary file of a write still under way would match too.
        if (name.size() >= prefix.size() + kTempSuffix.size() - 1 && name.starts_with(prefix) &&
            name.ends_with(kTempSuffix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);  // a link is removed, not what it names
        }
    }
}

}  // namespace engine
