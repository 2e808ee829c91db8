/*
 * Keeps member ids in a linked list that grows only at its head, so lookups walk it without a lock
 * while additions take turns on a mutex. Entries stay unchanged until the cache is destroyed. A
 * process-wide table under its own mutex pairs classes with caches for callers that hold a plain
 * class reference.
 */
#include "engine/jni/detail/MemberCache.h"

#include <memory>
#include <vector>

namespace engine::jni::detail {

MemberCache::~MemberCache() {
    for (const Entry* entry = m_first.load(std::memory_order_relaxed); entry != nullptr;) {
        const Entry* next = entry->next;
        delete entry;
        entry = next;
    }
}

void* MemberCache::Find(std::uint64_t key, std::string_view name,
                        std::string_view signature) const {
    for (const Entry* entry = m_first.load(std::memory_order_acquire); entry != nullptr;
         entry = entry->next) {
        if (entry->key == key && entry->name == name && entry->signature == signature) {
            return entry->id;
        }
    }
    return nullptr;
}

void MemberCache::Add(std::uint64_t key, std::string_view name, std::string_view signature,
                      void* id) {
    std::lock_guard lock(m_adding);
    if (Find(key, name, signature) != nullptr) return;  // another thread was first
    const Entry* first = m_first.load(std::memory_order_relaxed);
    // The release store pairs with the acquire load in Find: a reader that sees the new head also
    // sees its filled-in fields.
    m_first.store(new Entry{key, std::string(name), std::string(signature), id, first},
                  std::memory_order_release);
}

MemberCache* CacheOfClass(JNIEnv* env, jclass cls) {
    struct Known {
        jclass cls;  // a global reference, never deleted
        std::unique_ptr<MemberCache> cache;
    };
    // Never destroyed: calls may come from other threads until the process ends.
    static auto* mutex = new std::mutex();
    static auto* known = new std::vector<Known>();
    std::lock_guard lock(*mutex);
    for (const Known& entry : *known) {
        // Two references to one class can differ in value, so comparing them with == could miss a
        // match.
        if (env->IsSameObject(entry.cls, cls)) return entry.cache.get();
    }
    auto* global = static_cast<jclass>(env->NewGlobalRef(cls));
    if (global == nullptr) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return nullptr;
    }
    known->push_back({global, std::make_unique<MemberCache>()});
    // The pointer outlives the lock and any growth of the vector, as each cache is its own heap
    // object.
    return known->back().cache.get();
}

}  // namespace engine::jni::detail
