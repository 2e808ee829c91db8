#pragma once
// UI events: named events of zero to five typed parameters that a template's event table holds,
// that event binds raise and that panel code subscribes to.
//
//     UIEventP1<std::int32_t>* onPick = table->FindEvent<UIEventP1<std::int32_t>>("u_EventPick");
//     UIEventHandleP1<std::int32_t> handle = onPick->Add({this, &ShopPanel::OnPick});
//     onPick->Invoke(3);               // every handler, in subscription order
//     handle.Dispose();                // or onPick->Remove(handle)
//
// An event has no handler list until its first Add or Remove, and none again after Clear; Invoke
// without a list logs a warning (name + " 未绑定任何事件"), with an empty one it is silent.
//
// Handlers: the same handler added twice runs twice (each Add is its own subscription); an empty
// handler is listed with an error line and skipped by Invoke. A handler's exception is logged
// with its text and the walk goes on with the next handler. While Invoke runs, a handler may
// remove itself or others (removed ones are not called later in that walk), clear the event or
// destroy it, and add handlers: the walk takes each handler's successor before calling it, so an
// added handler runs in the same walk unless the handler that added it was then the last one
// (that one is first called by the next Invoke).
//
// Handles: Add returns a small handle that names its subscription by slot and generation (an
// engine::Connection), never by pointer. Once the subscription has ended (Remove, Dispose, Clear,
// the event destroyed) the handle is stale and does nothing, even when its slot has been given to
// a later subscription of this or another event. A default-constructed handle is "none".
// Subscribing and unsubscribing allocate nothing once an event's list has room (slots of ended
// subscriptions are reused); Invoke allocates nothing.
//
// Stored form: {"m_EventName": text, "AllEventParamType": [numbers]}; the class is the one the
// registry (UIEventRegistry.h) gives for the parameter types (docs/templates.md).
//
// Main thread only.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/Logger.h"
#include "ui/binding/UIBindCommon.h"
#include "ui/binding/UIEventParamType.h"

namespace LumoBind {

// A handler of an event with these parameters.
template <UIEventParam... P>
using UIEventDelegate = engine::Delegate<void(ParamPass<P>...)>;

class UIEventBase {
public:
    virtual ~UIEventBase() = default;
    // An event owns its handlers: it is neither copied nor moved.
    UIEventBase(const UIEventBase&) = delete;
    UIEventBase& operator=(const UIEventBase&) = delete;

    // The name, equal to the event's key in its table.
    const std::string& EventName() const { return m_EventName; }
    void SetName(std::string name) { m_EventName = std::move(name); }

    // The declared parameter types in order (the event keeps its own list).
    std::vector<EUIEventParamType> AllEventParamType;
    void RefreshAllEventParamType(const std::vector<EUIEventParamType>& list) {
        AllEventParamType = list;
    }

    // Ends every subscription and drops the handler list; false when there was none.
    virtual bool Clear() = 0;

    // The parameter types of the event's class, which its stored form records.
    virtual std::span<const EUIEventParamType> ClassParamTypes() const = 0;

    // ---- Stored form ----------------------------------------------------------------------------
    virtual void VisitFields(engine::FieldVisitor& visitor);
    // The event of the stored parameter types' class, through UIEventBaseHelper's creation (with
    // its log lines); refuses the stored data when no class is registered for them.
    static std::unique_ptr<UIEventBase> CreateStored(engine::FieldVisitor& visitor);

protected:
    UIEventBase() = default;
    explicit UIEventBase(std::string name) : m_EventName(std::move(name)) {}

    std::string m_EventName;
};

// What raises an event of these parameters.
template <UIEventParam... P>
class IUIEventInvoke {
public:
    virtual ~IUIEventInvoke() = default;
    virtual void Invoke(ParamPass<P>... args) = 0;
};

template <UIEventParam... P>
class UIEvent;

// One subscription to a UIEvent<P...>.
template <UIEventParam... P>
class UIEventHandle {
public:
    using Handler = UIEventDelegate<P...>;

    // None: what a failed typed subscription gives.
    UIEventHandle() = default;

    // False for none.
    explicit operator bool() const { return m_Issued; }
    // Whether the subscription is still listed.
    bool IsLinked() const { return m_UIEventNode.Connected(); }
    // Ends the subscription; a stale handle does nothing.
    void Dispose() { m_UIEventNode.Disconnect(); }
    // The handler while the subscription is listed (an empty delegate when none was given); none
    // once it has ended. Valid until the event's handlers next change.
    const Handler* UIEventParamDelegate() const {
        return engine::Listeners<void(ParamPass<P>...)>::Find(m_UIEventNode);
    }

private:
    friend class UIEvent<P...>;
    void Init(engine::Connection node) {
        m_UIEventNode = node;
        m_Issued = true;
    }

    engine::Connection m_UIEventNode;
    bool m_Issued = false;
};

template <UIEventParam... P>
class UIEvent : public UIEventBase, public IUIEventInvoke<P...> {
public:
    using Handler = UIEventDelegate<P...>;
    using Handle = UIEventHandle<P...>;
    using HandlerList = engine::Listeners<void(ParamPass<P>...)>;

    static constexpr std::array<EUIEventParamType, sizeof...(P)> kParamTypes{
        UIEventParamTypeOf<P>::value...};

    UIEvent() = default;
    explicit UIEvent(std::string name) : UIEventBase(std::move(name)) {}

    // Subscribes `handler` at the end; an empty one is listed too, after the error line.
    Handle Add(Handler handler) {
        m_HasList = true;
        if (!handler) LumoFramework::Logger::LogError(m_EventName + " 添加了一个空回调");
        Handle handle;
        handle.Init(m_UIEventDelegates.Append(std::move(handler)));
        return handle;
    }

    // Ends `handle`'s subscription; false when it is not one of this event's listed ones (none
    // logs an error). Makes the (empty) handler list when there was none.
    bool Remove(const Handle& handle) {
        m_HasList = true;
        if (!handle) {
            LumoFramework::Logger::LogError(m_EventName + " UIEventParamHandle == null");
            return false;
        }
        return m_UIEventDelegates.Remove(handle.m_UIEventNode);
    }

    void Invoke(ParamPass<P>... args) override {
        if (!m_HasList) {
            LumoFramework::Logger::LogWarning(m_EventName + " 未绑定任何事件");
            return;
        }
        // Nothing of this event is touched after the raise: a handler may have destroyed it.
        m_UIEventDelegates.RaiseCatchingReachingAdded(detail::LogAndContinue(), args...);
    }

    bool Clear() override {
        if (!m_HasList) return false;
        m_UIEventDelegates.Clear();
        m_HasList = false;
        return true;
    }

    // The handler list, none before the first Add or Remove and after Clear.
    const HandlerList* UIEventDelegates() const {
        return m_HasList ? &m_UIEventDelegates : nullptr;
    }

    std::span<const EUIEventParamType> ClassParamTypes() const override { return kParamTypes; }

private:
    // Cleared, not freed, by Clear: its room is reused by the next subscriptions.
    engine::Event<void(ParamPass<P>...)> m_UIEventDelegates;
    bool m_HasList = false;
};

// The event family by arity.
using UIEventP0 = UIEvent<>;
template <UIEventParam P1>
using UIEventP1 = UIEvent<P1>;
template <UIEventParam P1, UIEventParam P2>
using UIEventP2 = UIEvent<P1, P2>;
template <UIEventParam P1, UIEventParam P2, UIEventParam P3>
using UIEventP3 = UIEvent<P1, P2, P3>;
template <UIEventParam P1, UIEventParam P2, UIEventParam P3, UIEventParam P4>
using UIEventP4 = UIEvent<P1, P2, P3, P4>;
template <UIEventParam P1, UIEventParam P2, UIEventParam P3, UIEventParam P4, UIEventParam P5>
using UIEventP5 = UIEvent<P1, P2, P3, P4, P5>;

using UIEventHandleP0 = UIEventHandle<>;
template <UIEventParam P1>
using UIEventHandleP1 = UIEventHandle<P1>;
template <UIEventParam P1, UIEventParam P2>
using UIEventHandleP2 = UIEventHandle<P1, P2>;
template <UIEventParam P1, UIEventParam P2, UIEventParam P3>
using UIEventHandleP3 = UIEventHandle<P1, P2, P3>;
template <UIEventParam P1, UIEventParam P2, UIEventParam P3, UIEventParam P4>
using UIEventHandleP4 = UIEventHandle<P1, P2, P3, P4>;
template <UIEventParam P1, UIEventParam P2, UIEventParam P3, UIEventParam P4, UIEventParam P5>
using UIEventHandleP5 = UIEventHandle<P1, P2, P3, P4, P5>;

}  // namespace LumoBind
