#pragma once
// Connections: handles on one subscription to a listener list (Event.h).
//
// A `Connection` names its listener the way `Ref<T>` names an object: by handles with a
// generation, never by a pointer. It holds the list's handle in the engine's table of listener
// lists and the listener's slot in that list. Once the listener is gone (disconnected, removed,
// replaced by an `Add` of an equal callback, cleared) its slot's generation has moved on, and once
// the list is gone its handle reads as none; either way the connection is stale and does
// nothing, even after the slot or the table entry has been given to someone else.
//
// Copies name the same subscription. Dropping a `Connection` keeps the subscription; a
// `ScopedConnection` ends it when it goes out of scope.
//
// A connection belongs to the thread of its list's event (the main thread in the engine).

#include <cstdint>
#include <utility>

namespace engine {

namespace detail {

// A listener list's entry in the engine's table of lists.
struct ListHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ListHandle, ListHandle) = default;
};

// A listener's place in its list; the generation is odd while the listener is listed.
struct ListenerSlot {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ListenerSlot, ListenerSlot) = default;
};

// What a connection needs of a listener list.
class ConnectableList {
public:
    virtual ~ConnectableList() = default;
    // Removes the listener in `slot` if it is still the one listed there.
    virtual bool RemoveSlot(ListenerSlot slot) = 0;
    virtual bool HasSlot(ListenerSlot slot) const = 0;
};

// The table of listener lists: a list takes an entry when it is made and gives it back when it
// goes, so that the handles of a list that is gone read as none.
ListHandle RegisterList(ConnectableList* list);
void UnregisterList(ListHandle handle);
ConnectableList* ResolveList(ListHandle handle) noexcept;

}  // namespace detail

class Connection {
public:
    Connection() = default;

    // Whether the subscription is still listed.
    bool Connected() const;
    // Ends the subscription if it is still listed; harmless when it is not, or when the list is
    // gone. The connection is empty afterwards.
    void Disconnect();

private:
    template <class Signature>
    friend class Listeners;
    Connection(detail::ListHandle list, detail::ListenerSlot slot) : m_list(list), m_slot(slot) {}

    detail::ListHandle m_list;
    detail::ListenerSlot m_slot;
};

// Ends its subscription when it goes out of scope (or is assigned another one).
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : m_connection(c) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& other) noexcept
        : m_connection(std::exchange(other.m_connection, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            m_connection.Disconnect();
            m_connection = std::exchange(other.m_connection, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { m_connection.Disconnect(); }

    bool Connected() const { return m_connection.Connected(); }
    void Disconnect() { m_connection.Disconnect(); }
    // Gives up ownership without disconnecting.
    Connection Release() { return std::exchange(m_connection, {}); }

private:
    Connection m_connection;
};

}  // namespace engine
