#pragma once
// Digests of a file's content in lower-case hexadecimal.
//
// The file named by the path is opened read-only (never created) and hashed whole. No file at
// the path (or a folder there) gives ""; a failure while opening or reading an existing file is
// thrown to the caller as std::system_error, after the file is closed.

#include <string>
#include <string_view>

#include "sdk/bridge/HashAlgorithm.h"

namespace NeboZenkoSDK_Common {

class HashHelper {
public:
    static std::string ComputeSHA1(std::string_view fileName);   // 40 digits
    static std::string ComputeMD5(std::string_view fileName);    // 32 digits
    static std::string ComputeCRC32(std::string_view fileName);  // 8 digits, most significant first

    // The file's digest by `algorithm`, which is left started over.
    static std::string ComputeFile(std::string_view fileName, HashAlgorithm& algorithm);
};

}  // namespace NeboZenkoSDK_Common
