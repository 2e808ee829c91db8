/*
 * Turns a stored class name back into a live registration or a new object, searching the type
 * registry on each call so that an unloaded class reads as none.
 */
#include "ui/panels/UIType.h"

#include "engine/core/Log.h"
#include "ui/panels/UIBase.h"

namespace LumoFramework {

UIType::UIType(const engine::TypeInfo* info) {
    if (info != nullptr) m_qualifiedName = info->qualifiedName();
}

std::string_view UIType::name() const {
    // For "LumoFramework.BasePanel" this gives "BasePanel"; a name without a dot comes back whole.
    // The view points into this handle's string and must not outlive it.
    const std::string_view full = m_qualifiedName;
    const std::size_t dot = full.rfind('.');
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

const engine::TypeInfo* UIType::info() const {
    if (IsNone()) return nullptr;
    const engine::TypeInfo* found = engine::TypeInfo::Find(m_qualifiedName);
    // Find falls back to a unique simple name; only the class of this very name will do.
    return found != nullptr && found->qualifiedName() == m_qualifiedName ? found : nullptr;
}

std::unique_ptr<UIBase> UIType::Create() const {
    const engine::TypeInfo* type = info();
    if (type == nullptr) {
        engine::Log::Error("UI class not registered: " +
                           (IsNone() ? std::string("(none)") : m_qualifiedName));
        return nullptr;
    }
    return type->CreateAs<UIBase>();
}

}  // namespace LumoFramework
