/*
 * Destroys nested lists with a work list instead of recursion, and maps each ValueType to its
 * printed name.
 */
#include "engine/core/Value.h"

namespace engine {

// The value must hold a list, or std::get throws; the destructor checks this first.
void Value::DestroyNested() {
    List pending = std::move(std::get<List>(m_data));
    while (!pending.empty()) {
        Value last = std::move(pending.back());
        pending.pop_back();
        if (List* inner = std::get_if<List>(&last.m_data)) {
            // The children move to pending before last is destroyed, so its destructor meets an
            // empty list and ends at once. For [[1], 2] the 2 goes first, then [1] is popped and
            // its 1 joins pending.
            for (Value& item : *inner) pending.push_back(std::move(item));
            inner->clear();
        }
    }
}

std::string_view ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::None: return "None";
        case ValueType::Bool: return "Bool";
        case ValueType::Int8: return "Int8";
        case ValueType::UInt8: return "UInt8";
        case ValueType::Int16: return "Int16";
        case ValueType::UInt16: return "UInt16";
        case ValueType::Int32: return "Int32";
        case ValueType::UInt32: return "UInt32";
        case ValueType::Int64: return "Int64";
        case ValueType::UInt64: return "UInt64";
        case ValueType::Float: return "Float";
        case ValueType::Double: return "Double";
        case ValueType::String: return "String";
        case ValueType::Vector2: return "Vector2";
        case ValueType::Vector3: return "Vector3";
        case ValueType::Vector4: return "Vector4";
        case ValueType::Color: return "Color";
        case ValueType::List: return "List";
        case ValueType::Int32List: return "List<Int32>";
        case ValueType::Int64List: return "List<Int64>";
        case ValueType::StringList: return "List<String>";
        case ValueType::Object: return "Object";
        case ValueType::Pointer: return "Pointer";
    }
    // Reached only for a number outside the enumerators, since each of them has a case above.
    return "Unknown";
}

}  // namespace engine
