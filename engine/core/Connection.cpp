/*
 * Holds the one table that turns list handles into live lists; connections look their list up
 * there when used, so a handle that outlives its list finds null and the call does nothing.
 */
#include "engine/core/Connection.h"

#include "engine/core/Log.h"
#include "engine/core/detail/HandleTable.h"

namespace engine {
namespace detail {
namespace {

using ListTable = HandleTable<ConnectableList, ListHandle>;

// Never destroyed: events in static storage go away during static destruction.
ListTable& Table() {
    static auto* table = new ListTable();
    return *table;
}

}  // namespace

ListHandle RegisterList(ConnectableList* list) {
    const ListHandle handle = Table().Acquire(list);
    // Index 0 means no entry was given; the list itself still takes listeners.
    if (handle.index == 0) {
        Log::Error("Listener list table is full; connections to the new list do nothing");
    }
    return handle;
}

void UnregisterList(ListHandle handle) {
    Table().Release(handle);
}

ConnectableList* ResolveList(ListHandle handle) noexcept {
    return Table().Resolve(handle);
}

}  // namespace detail

bool Connection::Connected() const {
    const detail::ConnectableList* list = detail::ResolveList(m_list);
    return list != nullptr && list->HasSlot(m_slot);
}

void Connection::Disconnect() {
    // The slot's generation is checked too, so a listener that has since reused the slot stays.
    if (detail::ConnectableList* list = detail::ResolveList(m_list)) list->RemoveSlot(m_slot);
    *this = {};
}

}  // namespace engine
