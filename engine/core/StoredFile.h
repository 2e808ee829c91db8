#pragma once
// Files that the program stores and reads back (the preference store, the package cache).
//
// Reading takes regular files only: the last piece of the path is opened without following a
// link, a FIFO or device is refused without waiting on it, and no more than a given size is
// read. Writing replaces a file atomically: the bytes go to a new temporary file beside it,
// created exclusively under a unique name and private to the user, which is flushed to disk
// and renamed over the file; then the folder is flushed. A crash leaves the old or the new
// file, and a link planted beside the file is never written through.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct StoredFileRead {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Failed;
    std::string bytes;
    std::string error;  // why it failed
};

// The whole file, when it is a regular file of at most `maxBytes`.
StoredFileRead ReadStoredFile(const std::filesystem::path& file, std::size_t maxBytes);

// Points of WriteStoredFile at which a test can stop the process, to show what a crash leaves.
enum class StoredFileStep {
    PartlyWritten,  // half of the bytes are in the temporary file
    Written,        // the temporary file is complete and flushed, not yet renamed
    Renamed,        // the new file is in place, the folder not yet flushed
};

// Replaces `file` with `bytes` (its folder must exist). Empty on success; otherwise the reason,
// with `file` unchanged and no temporary file left. `onStep`, when given, is called at each step.
std::string WriteStoredFile(const std::filesystem::path& file, std::string_view bytes,
                            void (*onStep)(StoredFileStep) = nullptr);

// Removes the temporary files that interrupted writes of `file` left beside it.
void RemoveStoredFileLeftovers(const std::filesystem::path& file);

}  // namespace engine
