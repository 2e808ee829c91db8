#pragma once
// Internal: the member ids of one Java class that calls have looked up and checked, so that a
// call made again finds its id without the lookup or the check of its signature.
//
// An entry is keyed by what was checked: the member's kind and the C++ kinds of its result and
// arguments (packed into `key` by the caller), its name and its JNI signature. Only members that
// passed the check and were found are kept; a failing call is checked (and logged) every time.
// A class's ids stay valid while the class is loaded, which the cache's owner ensures by holding
// a global reference to it. Safe from any thread: entries are never changed once added, so a
// lookup reads them without a lock; adding takes one.

#include <jni.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace engine::jni::detail {

class MemberCache {
public:
    MemberCache() = default;
    MemberCache(const MemberCache&) = delete;
    MemberCache& operator=(const MemberCache&) = delete;
    ~MemberCache();

    // The id kept for this member, or null.
    void* Find(std::uint64_t key, std::string_view name, std::string_view signature) const;
    void Add(std::uint64_t key, std::string_view name, std::string_view signature, void* id);

private:
    struct Entry {
        std::uint64_t key;
        std::string name;
        std::string signature;
        void* id;
        const Entry* next;
    };

    std::atomic<const Entry*> m_first{nullptr};  // the newest first
    std::mutex m_adding;
};

// The cache of the class `cls` (a local or global reference), for calls on objects of it: one per
// class met, kept for the life of the process with a global reference to its class. None when no
// global reference can be had.
MemberCache* CacheOfClass(JNIEnv* env, jclass cls);

}  // namespace engine::jni::detail
