/*
 * Holds the parts of the cells that do not depend on T: creation from a type number, the walk over
 * untyped listeners, and shared texts, hashes and log lines. Loading goes in two steps:
 * CreateStored reads the number and has NewCell build a cell in its initial state, then that
 * cell's own VisitFields reads the value. UIDataHelper::GetNewDataValue uses NewCell too, so a
 * case added there serves both.
 */
#include "ui/binding/UIDataValue.h"

#include <functional>
#include <string>

#include "foundation/CompositeFormat.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValues.h"

namespace LumoBind {

void UIDataValue::VisitFields(engine::FieldVisitor& visitor) {
    // The type is fixed by the class, so the visitor gets a local copy; whatever a reading visitor
    // puts there is dropped and cannot change the cell.
    EUIBindDataType type = UIBindDataType();
    visitor.Field("type", type);
}

// RaiseUntyped calls this only with at least one listener. Exceptions pass through, because the
// callers log them and throw them on.
void UIDataValue::RaiseUntypedListed() {
    m_OnValueChangAction.Raise();
}

std::unique_ptr<UIDataValue> UIDataValue::CreateStored(engine::FieldVisitor& visitor) {
    // No type is stored as this number: it marks a missing "type".
    constexpr auto kMissing = static_cast<EUIBindDataType>(-1);
    EUIBindDataType type = kMissing;
    visitor.Field("type", type);
    // Checked before the missing test, so a read that already failed is not reported again as an
    // absent type.
    if (visitor.failed()) return nullptr;
    if (type == kMissing) {
        visitor.Fail("a data cell without its \"type\"");
        return nullptr;
    }
    std::unique_ptr<UIDataValue> cell = detail::NewCell(type);
    // A stored 7 (List_String) ends here. Unlike GetNewDataValue there is no int fallback, since
    // "m_Value" would then be read as the wrong type.
    if (cell == nullptr) {
        visitor.Fail("no data cell class for the type " + LumoFramework::detail::ValueText(type));
    }
    return cell;
}

namespace detail {

std::unique_ptr<UIDataValue> NewCell(EUIBindDataType type) {
    switch (type) {
        case EUIBindDataType::Bool: return std::make_unique<UIDataValueBool>();
        case EUIBindDataType::String: return std::make_unique<UIDataValueString>();
        case EUIBindDataType::Int: return std::make_unique<UIDataValueInt>();
        case EUIBindDataType::Float: return std::make_unique<UIDataValueFloat>();
        case EUIBindDataType::Vector3: return std::make_unique<UIDataValueVector3>();
        case EUIBindDataType::List_Int: return std::make_unique<UIDataValueListInt>();
        case EUIBindDataType::List_Long: return std::make_unique<UIDataValueListLong>();
        case EUIBindDataType::Long: return std::make_unique<UIDataValueLong>();
        case EUIBindDataType::Uint: return std::make_unique<UIDataValueUInt>();
        case EUIBindDataType::Vector2: return std::make_unique<UIDataValueVector2>();
        case EUIBindDataType::Color: return std::make_unique<UIDataValueColor>();
        // Named instead of covered by a default, so a compiler's switch warning can point out a
        // newly added enumerator. Numbers outside the enum also reach the null return.
        case EUIBindDataType::List_String:
        case EUIBindDataType::Ulong:
        case EUIBindDataType::Double: break;
    }
    return nullptr;
}

std::string_view OrderText(UIDataOrder order) {
    switch (order) {
        case UIDataOrder::Less: return "<";
        case UIDataOrder::Greater: return ">";
        case UIDataOrder::LessEqual: return "<=";
        case UIDataOrder::GreaterEqual: return ">=";
    }
    return "?";
}

// Only logs; the outcome of the comparison stays with the caller. For LessEqual the line ends in
// "<=".
void LogBoolOrdering(UIDataOrder order) {
    LumoFramework::Logger::LogError(std::string("注意你正在对比2个bool的 大小 ") +
                                    std::string(OrderText(order)));
}

void LogColorOrdering() {
    LumoFramework::Logger::LogError("请不要比较这个类型 {0}", UIValueTypeOf<engine::Color>().name);
}

// The cast keeps the low 32 bits of a 64-bit hash, so different texts can collide. std::hash may
// differ between program runs: do not store the result.
std::int32_t TextHash(std::string_view text) {
    return static_cast<std::int32_t>(std::hash<std::string_view>{}(text));
}

namespace {

// Placeholder numbers follow the order of the components, counted from 0: for a Vector3, {2} takes
// z.
std::string FilledVector(std::string_view format, std::initializer_list<float> components) {
    std::vector<std::string> texts;
    texts.reserve(components.size());
    for (float c : components) texts.push_back(LumoFramework::detail::ValueText(c));
    return LumoFramework::CompositeFormat(format, texts).text;
}

}  // namespace

std::string VectorText(const engine::Vector2& v) {
    return FilledVector("X:{0} Y:{1}", {v.x, v.y});
}

std::string VectorText(const engine::Vector3& v) {
    return FilledVector("X:{0} Y:{1} Z:{2}", {v.x, v.y, v.z});
}

}  // namespace detail

}  // namespace LumoBind
