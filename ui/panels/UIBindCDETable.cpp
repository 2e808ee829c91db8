/*
 * Passes a scene object's notifications on to the UI object bound to its table, and finds nested
 * UI objects by name. BindUIBase sets the target, the UI object then fills the delegates, and the
 * engine callbacks run them through Forward. Binding and ownership are separate: the bound and
 * named objects are Refs, while KeepUIBase collects the ones this table frees.
 */
#include "ui/panels/UIBindCDETable.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"

namespace LumoFramework {

void UIBindCDETable::BindUIBase(UIBase* uiBase) {
    UIBase* bound = m_UIBase.Get();
    if (bound != nullptr) {
        engine::Log::Error(sceneObject()->name() + " m_UIBase 已存在 请检查为何重复调用");
    }
    // Binding the same object again logs the error above but keeps its delegates, which still lead
    // to the right object.
    if (bound != uiBase) {
        // The delegates call into the object they came from: forwarding them to the table's new
        // object would run the old one's steps (or, once it is gone, none that is alive).
        UIBaseOnEnable = nullptr;
        UIBaseStart = nullptr;
        UIBaseOnDisable = nullptr;
        UIBaseOnDestroy = nullptr;
    }
    m_UIBase = engine::Ref<UIBase>(uiBase);
}

void UIBindCDETable::KeepUIBase(std::unique_ptr<UIBase> uiBase) {
    if (uiBase != nullptr) m_OwnedUIBase.push_back(std::move(uiBase));
}

void UIBindCDETable::AddUIBase(std::string_view uiName, UIBase* uiBase) {
    // The map's transparent hash and equality accept a string_view, so a string is built only when
    // a new name is inserted.
    const auto present = m_AllChildUIBase.find(uiName);
    if (present == m_AllChildUIBase.end()) {
        m_AllChildUIBase.emplace(std::string(uiName), engine::Ref<UIBase>(uiBase));
        return;
    }
    if (present->second.Get() != nullptr) {
        engine::Log::Error(sceneObject()->name() + " 已存在 " + std::string(uiName) +
                           " 请检查为何重复添加 是否存在同名组件");
        return;
    }
    // The name's first object is gone: the name is free again.
    present->second = engine::Ref<UIBase>(uiBase);
}

// A name never added and one whose object is gone give the same result. The dead entry stays in
// the map until AddUIBase reuses it.
UIBase* UIBindCDETable::FindUIBase(std::string_view uiName) const {
    const auto found = m_AllChildUIBase.find(uiName);
    UIBase* uiBase = found != m_AllChildUIBase.end() ? found->second.Get() : nullptr;
    if (uiBase == nullptr) {
        engine::Log::Error(sceneObject()->name() + " 不存在 " + std::string(uiName) + " 请检查");
    }
    return uiBase;
}

void UIBindCDETable::Forward(const Action& action) const {
    // The delegates capture a raw `this`, so the Ref has to be checked before each call.
    if (!action || m_UIBase.Get() == nullptr) return;
    try {
        action();
    } catch (const std::exception& error) {
        engine::Log::Error(error.what(), this);
        throw;
    } catch (...) {
        engine::Log::Error("unknown exception", this);
        throw;
    }
}

void UIBindCDETable::OnEnable() {
    Forward(UIBaseOnEnable);
}
void UIBindCDETable::Start() {
    Forward(UIBaseStart);
}
void UIBindCDETable::OnDisable() {
    Forward(UIBaseOnDisable);
}
void UIBindCDETable::OnDestroy() {
    Forward(UIBaseOnDestroy);
}

// The names are the keys of the stored form and must match saved templates. The delegates, the
// bound object and the nested names are not visited; they are set up again at run time.
void UIBindCDETable::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("ComponentTable", ComponentTable);
    visitor.Field("DataTable", DataTable);
    visitor.Field("EventTable", EventTable);
    visitor.Field("PkgName", PkgName);
    visitor.Field("ResName", ResName);
    visitor.Field("AllChildCdeTable", AllChildCdeTable);
    visitor.Field("IsSplitData", IsSplitData);
    visitor.Field("PanelSplitData", PanelSplitData);
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::UIBindCDETable, engine::Component, "LumoFramework.UIBindCDETable");
