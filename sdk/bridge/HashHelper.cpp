/*
 * Streams a file through a HashAlgorithm in fixed-size chunks, so memory use does not grow with
 * the file. The named methods each make a fresh algorithm and hand it to ComputeFile, which opens
 * the path, feeds it what each read returns and has DigestUtils turn the final digest into text.
 */
#include "sdk/bridge/HashHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "sdk/bridge/Crc32.h"
#include "sdk/bridge/DigestUtils.h"

namespace NeboZenkoSDK_Common {
namespace {

// Closes the descriptor on every way out of ComputeFile, throws included. Copying is deleted
// because two owners would close it twice.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(int fd) : m_fd(fd) {}
    ~ReadOnlyFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

std::string HashHelper::ComputeFile(std::string_view fileName, HashAlgorithm& algorithm) {
    // No file has a name with a NUL byte in it; the system would read the name only up to it.
    if (fileName.empty() || fileName.find('\0') != std::string_view::npos) return {};
    const std::string path(fileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return {};
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    }
    ReadOnlyFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot inspect " + path);
    }
    // Opening a folder read-only succeeds, but reading it would fail and throw.
    if (S_ISDIR(info.st_mode)) return {};

    std::vector<std::uint8_t> buffer(kChunk);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first because later calls may change errno. The reset then keeps the bytes
            // already fed out of the caller's next digest.
            const int error = errno;
            algorithm.Initialize();
            throw std::system_error(error, std::generic_category(), "cannot read " + path);
        }
        // A read may fill only part of the buffer; the bytes after n are not from this read.
        algorithm.TransformBlock(buffer, 0, static_cast<std::size_t>(n));
    }
    // An empty file gets here with nothing fed and gives the digest of zero bytes, not "".
    return DigestUtils::getFormattedText(algorithm.TransformFinalBlock());
}

std::string HashHelper::ComputeSHA1(std::string_view fileName) {
    auto algorithm = EvpHashAlgorithm::SHA1();
    return ComputeFile(fileName, *algorithm);
}

std::string HashHelper::ComputeMD5(std::string_view fileName) {
    auto algorithm = EvpHashAlgorithm::MD5();
    return ComputeFile(fileName, *algorithm);
}

std::string HashHelper::ComputeCRC32(std::string_view fileName) {
    Crc32 algorithm;
    return ComputeFile(fileName, algorithm);
}

}  // namespace NeboZenkoSDK_Common
