#pragma once
// Value: one boxed value of a fixed set of types, for data that crosses between typed code and
// stored or reflected data (template fields, event parameters, data cells).
//
// A value holds none, a bool, one of the eight integer widths, a float, a double, a string, a
// Vector2/3/4, a Color, a list of values, a typed list of int32, int64 or string, or a reference to
// an engine object (a Ref, which reads as none once the object is gone). Reading is exact: a value
// that holds an int32 answers only to int32, never to int64 or float, so no width or sign is lost
// or invented on the way.
//
//     Value count = std::int32_t{3};
//     count.Is<std::int32_t>();           // true
//     count.Get<std::int64_t>();          // std::nullopt: not silently widened
//     Value panel = Ref<Object>(object);
//     panel.GetObject<SceneObject>();     // the object, or none

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// The kinds a Value can hold, in the order of their index.
enum class ValueType : std::uint8_t {
    None,
    Bool,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Color,
    List,
    Int32List,
    Int64List,
    StringList,
    Object,
    Pointer,
};

// A pointer to an object that is not an engine object and lives only while a call runs (the
// pointer event record handed to an event's handlers). Never stored: a saved one is null, a copy
// of a live object drops it.
struct PlainPointer {
    const std::type_info* type = nullptr;
    void* object = nullptr;
    friend bool operator==(const PlainPointer&, const PlainPointer&) = default;
};

// "Int32", "List<Int32>", "Object" and so on.
std::string_view ValueTypeName(ValueType type);

class Value {
public:
    using List = std::vector<Value>;

private:
    using Storage =
        std::variant<std::monostate, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                     std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double,
                     std::string, Vector2, Vector3, Vector4, Color, List, std::vector<std::int32_t>,
                     std::vector<std::int64_t>, std::vector<std::string>, Ref<Object>,
                     PlainPointer>;

    template <class T, std::size_t I = 0>
    static constexpr std::size_t IndexOf() {
        if constexpr (I == std::variant_size_v<Storage>) {
            return I;
        } else if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Storage>>) {
            return I;
        } else {
            return IndexOf<T, I + 1>();
        }
    }

public:
    // True for the types a Value holds as they are.
    template <class T>
    static constexpr bool kHolds = IndexOf<T>() < std::variant_size_v<Storage>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(const Value&) = default;
    Value(Value&&) = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) = default;
    ~Value() {
        if (m_data.index() == IndexOf<List>()) DestroyNested();
    }
    // Exactly the held types: no conversion picks a neighbouring width.
    template <class T>
    requires kHolds<std::remove_cvref_t<T>> Value(T&& value)
        : m_data(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(value)) {}
    Value(const char* text) : m_data(std::in_place_type<std::string>, text) {}
    Value(std::string_view text) : m_data(std::in_place_type<std::string>, text) {}
    // A reference to any engine object is held as a Ref<Object>.
    template <class T>
    requires(std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>) Value(const Ref<T>& ref)
        : m_data(std::in_place_type<Ref<Object>>, Ref<Object>(ref)) {}

    ValueType type() const { return static_cast<ValueType>(m_data.index()); }
    std::string_view typeName() const { return ValueTypeName(type()); }
    bool isNone() const { return type() == ValueType::None; }

    // Whether the value holds exactly a `T`.
    template <class T>
    requires kHolds<T>
    bool Is() const { return std::holds_alternative<T>(m_data); }
    // The held `T`, or none when the value holds another type.
    template <class T>
    requires kHolds<T>
    const T* TryGet() const { return std::get_if<T>(&m_data); }
    template <class T>
    requires kHolds<T> T* TryGet() { return std::get_if<T>(&m_data); }
    // A copy of the held `T`, or nothing when the value holds another type.
    template <class T>
    requires kHolds<T> std::optional<T> Get()
    const {
        if (const T* held = TryGet<T>()) return *held;
        return std::nullopt;
    }
    // The referenced object as a `T`; none when the value holds no reference, the object is gone
    // or it is not a `T`.
    template <class T>
    T* GetObject() const {
        const Ref<Object>* ref = TryGet<Ref<Object>>();
        return ref != nullptr ? dynamic_cast<T*>(ref->Get()) : nullptr;
    }

    // A pointer to a plain object (PlainPointer), read back only as the same type.
    template <class T>
    requires(!std::is_base_of_v<Object, T>) static Value Pointer(T* object) {
        return Value(PlainPointer{&typeid(T), object});
    }
    template <class T>
    T* GetPointer() const {
        const PlainPointer* held = TryGet<PlainPointer>();
        return held != nullptr && held->type != nullptr && *held->type == typeid(T)
                   ? static_cast<T*>(held->object)
                   : nullptr;
    }

    // Same type and equal contents (vectors and colours compare as the engine does, within a
    // tiny distance; references by the object they were made from).
    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

private:
    // Takes nested lists apart level by level, so that destroying a deeply nested value does not
    // recurse once per level and overflow the stack.
    void DestroyNested();

    Storage m_data;
};

}  // namespace engine
