#pragma once
// Pieces of a panel's view hosting that need no panel: the view-name rule of the templates and
// the pooled list of a packed view open.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/Value.h"
#include "foundation/AsyncLockMgr.h"
#include "foundation/CollectionPools.h"
#include "ui/panels/ILumoOpen.h"

namespace LumoFramework::detail {

// The name of the view that a parent rectangle hosts: the parent's object name with every
// "Parent" taken out, left to right, as the code generator names them ("ShopViewParent" hosts
// "ShopView", "TopParentViewParent" hosts "TopView").
std::string ViewNameOfParent(std::string_view parentName);

// The key of a name's asynchronous lock (AsyncLockMgr): views by their name, as panels are by
// theirs, so that a view bearing a panel's name waits for that panel. A 32-bit FNV-1a hash of the
// name's bytes, the same in every run; names whose keys coincide only wait for each other.
std::int64_t NameLockKey(std::string_view name);

// Waits for the lock of `name` (no time-out) and yields the caller's handle, which releases it
// when disposed or destroyed. Without the lock manager (the singletons are closed, which is
// logged) the handle holds nothing and the caller goes on unlocked.
engine::Task<AsyncLockHandle> LockName(std::string name);

// The list of a packed open: taken from its pool with the objects in order, then the tail's
// elements, and handed back to the pool (emptied) when this goes, however the open ended.
class PackedOpenList {
public:
    PackedOpenList(std::initializer_list<engine::Value> objects,
                   std::span<const engine::Value> tail);
    ~PackedOpenList();
    PackedOpenList(const PackedOpenList&) = delete;
    PackedOpenList& operator=(const PackedOpenList&) = delete;

    ObjectList* List() const { return m_List.get(); }

private:
    ListPool<engine::Value>::Handle m_List;
};

}  // namespace LumoFramework::detail
