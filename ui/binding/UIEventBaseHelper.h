#pragma once
// UIEventBaseHelper: creates events from a list of parameter types, and subscribes and raises with
// a check of the event's class, for code that holds an event as a UIEventBase.
//
//     auto event = UIEventBaseHelper::CreatorUIEventBase("u_EventPick", {EUIEventParamType::Int});
//     auto handle = UIEventBaseHelper::AddEvent<std::int32_t>(*event, [](std::int32_t) {});
//     UIEventBaseHelper::Invoke<std::int32_t>(*event, 3);
//
// A typed operation on an event of other parameter types calls nothing and logs, for the
// parameterless forms, prefix + name + " 参数不一致 请使用: " + the event's tips, and for the typed
// forms prefix + name + " 参数不一致 -- 当前使用参数: " + the short names of the call's types
// separated by blanks + " 请使用: " + the tips; the prefixes are "调用 当前事件 ", "添加 当前事件 "
// and "移除 当前事件 ". Its result is then none or false.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/Logger.h"
#include "ui/binding/UIEvent.h"
#include "ui/binding/UIEventParamType.h"

namespace LumoBind {

class UIEventBaseHelper {
public:
    UIEventBaseHelper() = delete;

    // A new event of the list's arity and types named `name`, its AllEventParamType a copy of
    // `paramList`. More than five types log "最高支持5个参数 如果还想支持就自己扩展 {0}"; then, as
    // when no class is registered for the types (UIEventRegistry.h), name + " 动态创建泛型事件 失败
    // 请检查原因" is logged and the result is none. A value outside the enumeration counts as Int
    // (after GetParamType's error line).
    static std::unique_ptr<UIEventBase> CreatorUIEventBase(
        std::string_view name, const std::vector<EUIEventParamType>& paramList);

    // ---- Raising --------------------------------------------------------------------------------
    static void Invoke(UIEventBase& self);
    template <UIEventParam... P>
    requires(sizeof...(P) > 0) static void Invoke(UIEventBase& self,
                                                  std::type_identity_t<ParamPass<P>>... args) {
        if (auto* event = dynamic_cast<IUIEventInvoke<P...>*>(&self)) {
            event->Invoke(args...);
            return;
        }
        LogTypedMismatch(kInvoke, self, CallTypes<P...>());
    }

    // ---- Subscribing ----------------------------------------------------------------------------
    // The handle, or none when the event is not of this class.
    static UIEventHandleP0 AddEvent(UIEventBase& self, UIEventDelegate<> handler);
    template <UIEventParam... P>
    requires(sizeof...(P) > 0) static UIEventHandle<P...> AddEvent(UIEventBase& self,
                                                                   UIEventDelegate<P...> handler) {
        if (auto* event = dynamic_cast<UIEvent<P...>*>(&self))
            return event->Add(std::move(handler));
        LogTypedMismatch(kAdd, self, CallTypes<P...>());
        return {};
    }

    static bool RemoveEvent(UIEventBase& self, const UIEventHandleP0& handle);
    template <UIEventParam... P>
    requires(sizeof...(P) > 0) static bool RemoveEvent(UIEventBase& self,
                                                       const UIEventHandle<P...>& handle) {
        if (auto* event = dynamic_cast<UIEvent<P...>*>(&self)) return event->Remove(handle);
        LogTypedMismatch(kRemove, self, CallTypes<P...>());
        return false;
    }

    // ---- Parameter-type lists (none is a null pointer) ------------------------------------------
    // False when either is none; true when both are empty; otherwise equal counts and values.
    static bool ParamEquals(const std::vector<EUIEventParamType>* list,
                            const std::vector<EUIEventParamType>* target);
    // The event's AllEventParamType against `target`.
    static bool ParamEquals(const UIEventBase& self, const std::vector<EUIEventParamType>* target);
    // "" for none; "参数个数:{0}" with the count, then " , {0}" with each member name.
    static std::string GetAllParamTypeTips(const std::vector<EUIEventParamType>* list);
    // " {0}" with each member name, concatenated.
    static std::string GetAllParamTypeToString(const std::vector<EUIEventParamType>* list);
    static std::vector<std::string> GetAllParamTypeToListString(
        const std::vector<EUIEventParamType>& list);

private:
    static constexpr std::string_view kInvoke = "调用 当前事件 ";
    static constexpr std::string_view kAdd = "添加 当前事件 ";
    static constexpr std::string_view kRemove = "移除 当前事件 ";

    template <UIEventParam... P>
    static std::string CallTypes() {
        std::string names;
        ((names += (names.empty() ? "" : " ") +
                   UIEventParamTypeHelper::GetParamTypeString(UIEventParamTypeOf<P>::value)),
         ...);
        return names;
    }

    static void LogMismatch(std::string_view prefix, const UIEventBase& self);
    static void LogTypedMismatch(std::string_view prefix, const UIEventBase& self,
                                 const std::string& callTypes);
};

}  // namespace LumoBind
