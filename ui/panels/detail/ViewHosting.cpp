/*
 * Derives view names and lock keys from plain text, waits for a name's lock, and lends a pooled
 * list to one open for as long as its owner lives.
 */
#include "ui/panels/detail/ViewHosting.h"

#include <memory>
#include <utility>

namespace LumoFramework::detail {

std::string ViewNameOfParent(std::string_view parentName) {
    constexpr std::string_view kParent = "Parent";
    std::string name;
    name.reserve(parentName.size());
    std::size_t from = 0;
    // The search runs over the original text and never over the result, so a "Parent" formed by
    // joining the pieces stays: "PaParentrent" yields "Parent".
    for (std::size_t at = parentName.find(kParent); at != std::string_view::npos;
         at = parentName.find(kParent, from)) {
        name.append(parentName.substr(from, at - from));
        from = at + kParent.size();
    }
    name.append(parentName.substr(from));
    return name;
}

std::int64_t NameLockKey(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // The hash is unsigned, so widening it keeps the key between 0 and 4294967295, never negative.
    return static_cast<std::int64_t>(hash);
}

engine::Task<AsyncLockHandle> LockName(std::string name) {
    const std::shared_ptr<AsyncLockMgr> locks = AsyncLockMgr::Inst();
    if (locks == nullptr) co_return AsyncLockHandle();
    co_return co_await locks->Wait(NameLockKey(name), -1);
}

PackedOpenList::PackedOpenList(std::initializer_list<engine::Value> objects,
                               std::span<const engine::Value> tail)
    : m_List(ListPool<engine::Value>::Get()) {
    m_List->reserve(objects.size() + tail.size());
    m_List->insert(m_List->end(), objects.begin(), objects.end());
    m_List->insert(m_List->end(), tail.begin(), tail.end());
}

PackedOpenList::~PackedOpenList() {
    ListPool<engine::Value>::Put(std::move(m_List));
}

}  // namespace LumoFramework::detail
