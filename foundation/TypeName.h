#pragma once
// The simple name of a class for log lines: its registered engine name when it has one, else its
// C++ name without namespaces ("LumoFramework::PanelMgr" -> "PanelMgr").

#include <string>
#include <typeinfo>

namespace LumoFramework::detail {

std::string SimpleTypeName(const std::type_info& type);

template <class T>
std::string SimpleTypeName() {
    return SimpleTypeName(typeid(T));
}

}  // namespace LumoFramework::detail
