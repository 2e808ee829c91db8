#pragma once
// Questions about types: plain structs at compile time, and the registered classes that derive
// from a given class or interface at run time (engine::TypeInfo).
//
// C++ keeps no run-time description of fields, properties or static methods, and the engine's
// type registry holds names, bases, factories and named methods only; so there is no lookup of
// members by name here.

#include <type_traits>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace LumoFramework {

class TypeExtensions {
public:
    TypeExtensions() = delete;

    // A plain value record: a class copied bit for bit (no virtual functions, no owned
    // resources), such as a vector or a colour. Numbers, enumerations, text and engine objects
    // are not.
    template <class T>
    static constexpr bool IsStruct() {
        using U = std::remove_cv_t<T>;
        return std::is_class_v<U> && std::is_trivially_copyable_v<U>;
    }
};

class AppDomainExt {
public:
    AppDomainExt() = delete;

    // Every registered type that derives from `interfaceType`, directly or through a registered
    // base, in registration order; the type itself is not listed.
    static std::vector<const engine::TypeInfo*> GetTypesByInterface(
        const engine::TypeInfo& interfaceType);
};

}  // namespace LumoFramework
