#pragma once
// The parameter types of UI events: the enumeration stored with an event in template data, the C++
// type of each, and their names.
//
// | value | member        | C++ parameter type           | short name      |
// |-------|---------------|------------------------------|-----------------|
// | 0     | `ParamVo`     | UIBindParamVo* (pooled)      | "UIBindParamVo" |
// | 1     | `Object`      | engine::Value (any value)    | "object"        |
// | 2     | `Bool`        | bool                         | "bool"          |
// | 3     | `String`      | std::string                  | "string"        |
// | 4     | `Int`         | std::int32_t                 | "int"           |
// | 5     | `Float`       | float                        | "float"         |
// | 6     | `Vector3`     | engine::Vector3              | "Vector3"       |
// | 7     | `List_Int`    | std::vector<std::int32_t>    | "List<int>"     |
// | 8     | `List_Long`   | std::vector<std::int64_t>    | "List<long>"    |
// | 9     | `List_String` | std::vector<std::string>     | "List<string>"  |
// | 10    | `Long`        | std::int64_t                 | "long"          |
// | 11    | `Uint`        | std::uint32_t                | "uint"          |
// | 12    | `Ulong`       | std::uint64_t                | "ulong"         |
// | 13    | `Double`      | double                       | "double"        |
// | 14    | `Vector2`     | engine::Vector2              | "Vector2"       |
// | 15    | `SceneObject` | engine::SceneObject*         | "SceneObject"   |
//
// Events take exactly these types as parameters (`UIEventParam`), so that every event class has a
// list of parameter types that its stored form records. Handlers receive them as `ParamPass`
// (UIBindCommon.h) says: numbers, vectors and pointers by value, texts, lists and values by const
// reference.

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"
#include "foundation/EnumNames.h"

namespace LumoBind {

class UIBindParamVo;

enum class EUIEventParamType : std::int32_t {
    ParamVo = 0,
    Object = 1,
    Bool = 2,
    String = 3,
    Int = 4,
    Float = 5,
    Vector3 = 6,
    List_Int = 7,
    List_Long = 8,
    List_String = 9,
    Long = 10,
    Uint = 11,
    Ulong = 12,
    Double = 13,
    Vector2 = 14,
    SceneObject = 15,
};

}  // namespace LumoBind

template <>
struct LumoFramework::EnumNames<LumoBind::EUIEventParamType> {
    using E = LumoBind::EUIEventParamType;
    static constexpr EnumEntry<E> Items[] = {
        {E::ParamVo, "ParamVo"},
        {E::Object, "Object"},
        {E::Bool, "Bool"},
        {E::String, "String"},
        {E::Int, "Int"},
        {E::Float, "Float"},
        {E::Vector3, "Vector3"},
        {E::List_Int, "List_Int"},
        {E::List_Long, "List_Long"},
        {E::List_String, "List_String"},
        {E::Long, "Long"},
        {E::Uint, "Uint"},
        {E::Ulong, "Ulong"},
        {E::Double, "Double"},
        {E::Vector2, "Vector2"},
        {E::SceneObject, "SceneObject"},
    };
};

namespace LumoBind {

// The parameter type of a C++ type; defined for the sixteen types of the table only.
template <class T>
struct UIEventParamTypeOf;

#define LUMO_BIND_EVENT_PARAM(TYPE, MEMBER)                                   \
    template <>                                                               \
    struct UIEventParamTypeOf<TYPE> {                                         \
        static constexpr EUIEventParamType value = EUIEventParamType::MEMBER; \
    }
LUMO_BIND_EVENT_PARAM(UIBindParamVo*, ParamVo);
LUMO_BIND_EVENT_PARAM(engine::Value, Object);
LUMO_BIND_EVENT_PARAM(bool, Bool);
LUMO_BIND_EVENT_PARAM(std::string, String);
LUMO_BIND_EVENT_PARAM(std::int32_t, Int);
LUMO_BIND_EVENT_PARAM(float, Float);
LUMO_BIND_EVENT_PARAM(engine::Vector3, Vector3);
LUMO_BIND_EVENT_PARAM(std::vector<std::int32_t>, List_Int);
LUMO_BIND_EVENT_PARAM(std::vector<std::int64_t>, List_Long);
LUMO_BIND_EVENT_PARAM(std::vector<std::string>, List_String);
LUMO_BIND_EVENT_PARAM(std::int64_t, Long);
LUMO_BIND_EVENT_PARAM(std::uint32_t, Uint);
LUMO_BIND_EVENT_PARAM(std::uint64_t, Ulong);
LUMO_BIND_EVENT_PARAM(double, Double);
LUMO_BIND_EVENT_PARAM(engine::Vector2, Vector2);
LUMO_BIND_EVENT_PARAM(engine::SceneObject*, SceneObject);
#undef LUMO_BIND_EVENT_PARAM

// A type an event parameter can have.
template <class T>
concept UIEventParam = requires {
    UIEventParamTypeOf<T>::value;
};

class UIEventParamTypeHelper {
public:
    UIEventParamTypeHelper() = delete;

    // The C++ type of the parameter type. A value outside the enumeration logs
    // "没有实现这个新类型 {0}" and gives std::int32_t (GetParamType) or "" (the two names).
    static const std::type_info& GetParamType(EUIEventParamType type);
    // The short name ("int", "List<string>").
    static std::string GetParamTypeString(EUIEventParamType type);
    // The short name with its namespace as generated code names it ("System.int",
    // "System.Collections.Generic.List<int>", "LumoBind.UIBindParamVo", "engine.Vector3").
    static std::string GetParamTypeFullString(EUIEventParamType type);

    // Whether `type` is one of the enumeration's sixteen values.
    static bool IsKnown(EUIEventParamType type);
};

}  // namespace LumoBind
