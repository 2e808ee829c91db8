#pragma once
// Type names as the bridge's log lines show them.
//
// A generated message shows its schema full name ("Result", "google.protobuf.Any"), the message
// interface "google.protobuf.Message", the JSON helper's kinds their JSON names ("bool",
// "string", "any", a record's name), and anything else its readable C++ name.
//
// Names are worked out once per type and kept: demangling a C++ name costs far more than the
// lines that show it.

#include <concepts>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <google/protobuf/message.h>

#include "engine/core/Object.h"
#include "sdk/bridge/JsonFields.h"

namespace NeboZenkoSDK_Common {

namespace detail {
template <class T>
std::string MakeZenkoTypeName() {
    if constexpr (std::same_as<T, google::protobuf::Message>) {
        return "google.protobuf.Message";
    } else if constexpr (std::derived_from<T, google::protobuf::Message> &&
                         !std::is_abstract_v<T>) {
        return T::descriptor()->full_name();
    } else {
        std::string name = JsonAOT::detail::TypeName<T>();
        return name != "unknown" ? name : engine::detail::DemangledName(typeid(T).name());
    }
}

// The readable C++ name of `type`, demangled on its first use only. Safe from any thread.
const std::string& DemangledNameOf(const std::type_info& type);
}  // namespace detail

template <class T>
const std::string& ZenkoTypeName() {
    static const std::string name = detail::MakeZenkoTypeName<T>();
    return name;
}

// The readable C++ name of an object's dynamic type
// ("NeboZenkoSDK_Common::ZenkoCallbackBasic<bool>").
template <class T>
const std::string& DynamicTypeName(const T& object) {
    return detail::DemangledNameOf(typeid(object));
}

}  // namespace NeboZenkoSDK_Common
