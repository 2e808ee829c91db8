#pragma once
// Events: listener lists that their owner raises and their subscribers change.
//
// The owner holds an `Event<void(Args...)>` and raises it. Subscribers get its
// `Listeners<void(Args...)>` (an event converts to it: a class hands out
// `Listeners<void()>& onClick()`), which adds and removes listeners but cannot raise.
//
// Listeners are called in the order they were added; each add returns a `Connection`
// (Connection.h) that can end that one subscription later.
// - `Add` first removes an equal delegate (Delegate.h), so a callback is never listed twice: it
//   moves to the end. An empty delegate is ignored.
// - `Append` keeps equal ones: a callback appended twice is called twice. An empty delegate is
//   listed too (it counts and can be removed); raises skip it.
// - `Find(connection)` gives the listener a connection names, while it is listed.
// - `Remove(delegate)` removes the earliest equal listener, `Remove(connection)` that
//   subscription when it is in this list; each says whether it removed one. `Clear` removes all.
//
// While the event is being raised, listeners may add and remove listeners (themselves included),
// clear the event, raise it again or destroy it:
// - a listener removed during a raise is not called later in that raise. Its callable lives on
//   until the raise ends, so a listener that removes itself may still use what it captured;
// - a listener added during a raise is first called by a raise that starts after every raise
//   under way has ended (a raise nested inside a listener does not call it either). The
//   `...ReachingAdded` raises walk the list as a linked list whose walk takes each listener's
//   successor before calling it: they reach the listeners added during the raise too, except
//   those added while the listener that was last when its call began was running;
// - a raise calls the listeners where they are listed: it copies no delegate.
// `Raise` lets a listener's exception propagate to its caller and calls no further listeners;
// `RaiseCatching` hands each exception to an error handler and goes on with the next listener.
//
// An event nobody listens to costs a pointer: its list is made by the first add. Events belong to
// one thread (the main thread in the engine) and take no locks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"

namespace engine {

namespace detail {

template <class Signature>
class ListenerList;

template <class... Args>
class ListenerList<void(Args...)> final : public ConnectableList {
public:
    using DelegateType = Delegate<void(Args...)>;

    ListenerList() : self(RegisterList(this)) {}
    ~ListenerList() override { Detach(); }
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    ListenerSlot Insert(DelegateType&& listener) {
        const std::uint32_t index = AcquireSlot();
        if (raising > 0) {
            if (!added) added = std::make_unique<std::deque<Entry>>();
            slots[index].position = static_cast<std::uint32_t>(added->size()) | kAdded;
            added->emplace_back(std::move(listener), index);
            deferred = true;
        } else {
            slots[index].position = static_cast<std::uint32_t>(entries.size());
            entries.emplace_back(std::move(listener), index);
        }
        ++count;
        return {index, slots[index].generation};
    }

    bool RemoveEqual(const DelegateType& listener) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].live && entries[i].listener == listener) {
                RemoveAt(i, false);
                return true;
            }
        }
        for (std::size_t i = 0; added && i < added->size(); ++i) {
            if ((*added)[i].live && (*added)[i].listener == listener) {
                RemoveAt(i, true);
                return true;
            }
        }
        return false;
    }

    bool RemoveSlot(ListenerSlot slot) override {
        if (!HasSlot(slot)) return false;
        const std::uint32_t position = slots[slot.index].position;
        RemoveAt(position & ~kAdded, (position & kAdded) != 0);
        return true;
    }

    bool HasSlot(ListenerSlot slot) const override {
        return (slot.generation & 1u) != 0 && slot.index < slots.size() &&
               slots[slot.index].generation == slot.generation;
    }

    // The listener in `slot` while it is listed; none otherwise.
    const DelegateType* Find(ListenerSlot slot) const {
        if (!HasSlot(slot)) return nullptr;
        const std::uint32_t position = slots[slot.index].position;
        return &At(position & ~kAdded, (position & kAdded) != 0).listener;
    }

    void ClearAll() {
        for (Entry& e : entries) {
            if (e.live) Unlist(e);
        }
        if (raising > 0) {
            if (added) {
                for (Entry& e : *added) {
                    if (e.live) Unlist(e);
                }
            }
            deferred = true;
        } else {
            entries.clear();  // nothing waits in `added` outside a raise
        }
        count = 0;
    }

    // Ends every subscription and gives the table entry back: connections are stale from here on.
    void Detach() {
        ClearAll();
        UnregisterList(self);
        self = {};
    }

    // Calls `call(listener)` for every listener listed when the raise began and still listed.
    template <class Call>
    void Walk(Call&& call) {
        RaiseScope scope(*this);
        // Entries are neither moved nor freed while a raise is under way (additions wait in
        // `added`, removals only mark), so the bound and the references stay valid.
        // (Read once: the listeners called cannot move them.)
        const Entry* const first = entries.data();
        const Entry* const end = first + entries.size();
        for (const Entry* entry = first; entry != end; ++entry) {
            if (entry->callable) call(entry->listener);
        }
    }

    // Calls `call(listener)` for every listener in order, those added during the raise included,
    // taking each listener's successor before calling it: the walk ends after a listener that
    // had none when its call began. A successor removed meanwhile is passed over.
    template <class Call>
    void WalkReachingAdded(Call&& call) {
        RaiseScope scope(*this);
        // Entries stay where they are while a raise is under way (`added` is a deque: additions
        // do not move the entry being called), and `entries` keeps its size.
        const Entry* const first = entries.data();
        const Entry* const end = first + entries.size();
        for (const Entry* entry = first; entry != end; ++entry) {
            if (!entry->live) continue;
            const bool last = !((entry + 1 != end && entry[1].live) || ListedAfter(entry + 1, end));
            if (entry->callable) call(entry->listener);
            if (last) return;
        }
        for (std::size_t i = 0; added && i < added->size(); ++i) {
            const Entry& entry = (*added)[i];
            if (!entry.live) continue;
            const bool last = !AddedListedFrom(i + 1);
            if (entry.callable) call(entry.listener);
            if (last) return;
        }
    }

    ListHandle self;
    std::size_t count = 0;  // listeners listed
    int raising = 0;        // raises under way (nested ones included)
    bool orphaned = false;  // the event went away during a raise: the outermost raise frees this

private:
    struct Entry {
        // Spelt out: clang 14 (the fuzzing build) does not make aggregates from parentheses.
        Entry(DelegateType&& l, std::uint32_t s)
            : listener(std::move(l)), slot(s), callable(static_cast<bool>(listener)) {}

        DelegateType listener;
        std::uint32_t slot;
        bool live = true;  // false once removed during a raise, until the raise ends
        bool callable;     // live and not empty: what a raise tests
    };
    struct SlotRecord {
        std::uint32_t generation = 0;  // odd while a listener holds the slot
        std::uint32_t position = 0;    // its index in `entries`, or in `added` with kAdded
    };
    static constexpr std::uint32_t kAdded = 1u << 31;

    Entry& At(std::size_t i, bool inAdded) { return inAdded ? (*added)[i] : entries[i]; }
    const Entry& At(std::size_t i, bool inAdded) const {
        return inAdded ? (*added)[i] : entries[i];
    }
    // Whether a listed entry follows in `entries` from `from` on, or in `added`.
    [[gnu::noinline]] bool ListedAfter(const Entry* from, const Entry* end) const {
        for (; from != end; ++from) {
            if (from->live) return true;
        }
        return AddedListedFrom(0);
    }
    bool AddedListedFrom(std::size_t i) const {
        for (; added && i < added->size(); ++i) {
            if ((*added)[i].live) return true;
        }
        return false;
    }

    struct RaiseScope {
        ListenerList& list;
        explicit RaiseScope(ListenerList& l) : list(l) { ++list.raising; }
        ~RaiseScope() {
            if (--list.raising == 0 && (list.orphaned || list.deferred)) list.Finish();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
    };

    std::uint32_t AcquireSlot() {
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        ++slots[index].generation;
        return index;
    }
    void ReleaseSlot(std::uint32_t index) {
        ++slots[index].generation;
        freeSlots.push_back(index);
    }
    void Unlist(Entry& e) {
        ReleaseSlot(e.slot);
        e.live = false;
        e.callable = false;
    }

    // During a raise an entry is only marked: the walk may be calling it or may pass it next.
    // Outside a raise every listener is in `entries`.
    void RemoveAt(std::size_t i, bool inAdded) {
        --count;
        if (raising > 0) {
            Unlist(At(i, inAdded));
            deferred = true;
            return;
        }
        ReleaseSlot(entries[i].slot);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        Renumber(i);
    }

    void Renumber(std::size_t from) {
        for (std::size_t i = from; i < entries.size(); ++i) {
            if (entries[i].live) slots[entries[i].slot].position = static_cast<std::uint32_t>(i);
        }
    }

    // After the last raise under way, when it left work: frees an orphaned list, or settles.
    [[gnu::noinline]] void Finish() {
        if (orphaned) {
            delete this;
        } else {
            Settle();
        }
    }

    // After the last raise under way: drops the listeners removed during it and lists the ones
    // added.
    void Settle() {
        std::erase_if(entries, [](const Entry& e) { return !e.live; });
        if (added) {
            for (Entry& e : *added) {
                if (e.live) entries.push_back(std::move(e));
            }
            added->clear();
        }
        Renumber(0);
        deferred = false;
    }

    std::vector<Entry> entries;  // in call order
    // Added during a raise, in order; made by the first such addition.
    std::unique_ptr<std::deque<Entry>> added;
    std::vector<SlotRecord> slots;
    std::vector<std::uint32_t> freeSlots;
    bool deferred = false;  // a raise under way left removals or additions for its end
};

}  // namespace detail

// Logs a listener's exception at error level; the usual handler for `RaiseCatching`.
inline void LogListenerException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in event listener: ") + e.what());
    } catch (...) {
        Log::Error("Exception in event listener: unknown exception");
    }
}

template <class Signature>
class Listeners;

template <class Signature>
class Event;

// An event's listener list as its subscribers see it: add and remove, never raise.
template <class... Args>
class Listeners<void(Args...)> {
public:
    using DelegateType = Delegate<void(Args...)>;

    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // Adds `listener` at the end, first removing an equal one. An empty delegate is ignored.
    Connection Add(DelegateType listener) {
        if (!listener) return {};
        List& list = Made();
        list.RemoveEqual(listener);
        return Connect(list, std::move(listener));
    }

    // Adds `listener` at the end even when an equal one is listed.
    Connection Append(DelegateType listener) { return Connect(Made(), std::move(listener)); }

    // Removes the earliest listener equal to `listener`; false when none is listed.
    bool Remove(const DelegateType& listener) { return m_list && m_list->RemoveEqual(listener); }

    // Ends `connection`'s subscription when it is one of this list's; false otherwise.
    bool Remove(const Connection& connection) {
        return m_list && connection.m_list == m_list->self && m_list->RemoveSlot(connection.m_slot);
    }

    void Clear() {
        if (m_list) m_list->ClearAll();
    }

    std::size_t Count() const { return m_list ? m_list->count : 0; }

    // The listener `connection` names while it is listed in a list of this signature; none when
    // the connection is stale or names a list of another signature. The pointer is valid until
    // that list next changes.
    static const DelegateType* Find(const Connection& connection) {
        const auto* list = dynamic_cast<const List*>(detail::ResolveList(connection.m_list));
        return list != nullptr ? list->Find(connection.m_slot) : nullptr;
    }

protected:
    using List = detail::ListenerList<void(Args...)>;

    Listeners() = default;
    Listeners(Listeners&& other) noexcept : m_list(std::move(other.m_list)) {}
    Listeners& operator=(Listeners&& other) noexcept {
        if (this != &other) {
            Drop();
            m_list = std::move(other.m_list);
        }
        return *this;
    }
    // Listeners removed here are not called again, even by a raise that is under way.
    ~Listeners() { Drop(); }

    List* list() const { return m_list.get(); }

private:
    List& Made() {
        if (!m_list) m_list = std::make_unique<List>();
        return *m_list;
    }

    static Connection Connect(List& list, DelegateType&& listener) {
        const detail::ListenerSlot slot = list.Insert(std::move(listener));
        return Connection(list.self, slot);
    }

    void Drop() noexcept {
        if (!m_list) return;
        m_list->Detach();
        if (m_list->raising > 0) {
            // A listener is destroying the event it was called by: the raise frees the list.
            m_list->orphaned = true;
            static_cast<void>(m_list.release());
        } else {
            m_list.reset();
        }
    }

    std::unique_ptr<List> m_list;
};

template <class... Args>
class Event<void(Args...)> : public Listeners<void(Args...)> {
public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    Event() = default;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;
    ~Event() = default;

    // Calls every listener in order; the first exception stops the raise and propagates.
    void Raise(Args... args) {
        if (auto* list = this->list()) {
            list->Walk([&](const typename Event::DelegateType& listener) { listener(args...); });
        }
    }

    // Calls every listener in order; each exception goes to `onError` (to the log when it is
    // empty) and the raise goes on.
    void RaiseCatching(const ErrorHandler& onError, Args... args) {
        Catching<false>(onError, args...);
    }

    // As RaiseCatching, and the listeners added during the raise are called too, after the
    // others, unless the listener that added one was the last listed when its call began.
    void RaiseCatchingReachingAdded(const ErrorHandler& onError, Args... args) {
        Catching<true>(onError, args...);
    }

private:
    template <bool kReachingAdded>
    void Catching(const ErrorHandler& onError, Args&... args) {
        auto* list = this->list();
        if (list == nullptr) return;
        const ErrorHandler& handler = onError ? onError : DefaultHandler();
        auto call = [&](const typename Event::DelegateType& listener) {
            try {
                listener(args...);
            } catch (...) {
                handler(std::current_exception());
            }
        };
        if constexpr (kReachingAdded) {
            list->WalkReachingAdded(call);
        } else {
            list->Walk(call);
        }
    }

    static const ErrorHandler& DefaultHandler() {
        static const ErrorHandler handler = LogListenerException;
        return handler;
    }
};

}  // namespace engine
