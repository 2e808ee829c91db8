/*
 * Creates events from type lists known only at run time, and lets code that holds a UIEventBase
 * raise, subscribe to and unsubscribe from parameterless events. Those three calls test the
 * event's class with dynamic_cast, forward on a match, and otherwise log the event's declared
 * types and give an empty result. The remaining functions compare type lists or turn them into
 * text, partly for those log lines.
 */
#include "ui/binding/UIEventBaseHelper.h"

#include <algorithm>

#include "ui/binding/UIEventRegistry.h"

namespace LumoBind {

using LumoFramework::Logger;

std::unique_ptr<UIEventBase> UIEventBaseHelper::CreatorUIEventBase(
    std::string_view name, const std::vector<EUIEventParamType>& paramList) {
    constexpr std::size_t kMostParameters = 5;
    std::unique_ptr<UIEventBase> event;
    if (paramList.size() > kMostParameters) {
        Logger::LogError("最高支持5个参数 如果还想支持就自己扩展 {0}", paramList.size());
    } else {
        // Unknown values are replaced in a copy, so the class lookup sees Int while the caller's
        // list reaches RefreshAllEventParamType unchanged.
        std::vector<EUIEventParamType> types = paramList;
        for (EUIEventParamType& type : types) {
            if (!UIEventParamTypeHelper::IsKnown(type)) {
                UIEventParamTypeHelper::GetParamType(type);  // logs the unknown value
                type = EUIEventParamType::Int;
            }
        }
        event = UIEventClassRegistry::Create(types);
    }
    // Six types leave event null without a lookup, so this line follows the count error; a failed
    // lookup ends here too.
    if (event == nullptr) {
        Logger::LogError(std::string(name) + " 动态创建泛型事件 失败 请检查原因");
        return nullptr;
    }
    event->SetName(std::string(name));
    event->RefreshAllEventParamType(paramList);
    return event;
}

void UIEventBaseHelper::Invoke(UIEventBase& self) {
    // This casts across to the invoke interface, so implementing that is enough to be raised,
    // whereas adding and removing need UIEventP0 itself. A handler may destroy the event, so self
    // must not be used after the call.
    if (auto* event = dynamic_cast<IUIEventInvoke<>*>(&self)) {
        event->Invoke();
        return;
    }
    LogMismatch(kInvoke, self);
}

UIEventHandleP0 UIEventBaseHelper::AddEvent(UIEventBase& self, UIEventDelegate<> handler) {
    if (auto* event = dynamic_cast<UIEventP0*>(&self)) return event->Add(std::move(handler));
    LogMismatch(kAdd, self);
    return {};
}

// A matching event also gives false for a handle that is none, stale or another event's, without
// the mismatch line.
bool UIEventBaseHelper::RemoveEvent(UIEventBase& self, const UIEventHandleP0& handle) {
    if (auto* event = dynamic_cast<UIEventP0*>(&self)) return event->Remove(handle);
    LogMismatch(kRemove, self);
    return false;
}

bool UIEventBaseHelper::ParamEquals(const std::vector<EUIEventParamType>* list,
                                    const std::vector<EUIEventParamType>* target) {
    if (list == nullptr || target == nullptr) return false;
    return *list == *target;
}

bool UIEventBaseHelper::ParamEquals(const UIEventBase& self,
                                    const std::vector<EUIEventParamType>* target) {
    return ParamEquals(&self.AllEventParamType, target);
}

std::string UIEventBaseHelper::GetAllParamTypeTips(const std::vector<EUIEventParamType>* list) {
    if (list == nullptr) return {};
    std::string tips = detail::Format("参数个数:{0}", list->size());
    for (EUIEventParamType type : *list) tips += detail::Format(" , {0}", type);
    return tips;
}

std::string UIEventBaseHelper::GetAllParamTypeToString(const std::vector<EUIEventParamType>* list) {
    std::string text;
    if (list == nullptr) return text;
    // Every name brings its own leading blank, so callers append the result directly to their
    // message.
    for (EUIEventParamType type : *list) text += detail::Format(" {0}", type);
    return text;
}

std::vector<std::string> UIEventBaseHelper::GetAllParamTypeToListString(
    const std::vector<EUIEventParamType>& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (EUIEventParamType type : list) names.push_back(LumoFramework::detail::ValueText(type));
    return names;
}

void UIEventBaseHelper::LogMismatch(std::string_view prefix, const UIEventBase& self) {
    Logger::LogError(std::string(prefix) + self.EventName() +
                     " 参数不一致 请使用: " + GetAllParamTypeTips(&self.AllEventParamType));
}

void UIEventBaseHelper::LogTypedMismatch(std::string_view prefix, const UIEventBase& self,
                                         const std::string& callTypes) {
    Logger::LogError(std::string(prefix) + self.EventName() + " 参数不一致 -- 当前使用参数: " +
                     callTypes + " 请使用: " + GetAllParamTypeTips(&self.AllEventParamType));
}

}  // namespace LumoBind
