/*
 * Maps each event parameter type to its C++ type and its two names through one table indexed by
 * the enumeration's number. The three getters share RowOf, which logs and returns null for a
 * number outside the table, and each turns that null into its own fallback. IsKnown checks the
 * range alone, without a log.
 */
#include "ui/binding/UIEventParamType.h"

#include <string_view>

#include "foundation/Logger.h"

namespace LumoBind {

namespace {

// One row of the table in the header.
struct ParamTypeRow {
    // A reference because std::type_info cannot be copied; the object it names lasts until the
    // program ends.
    const std::type_info& type;
    std::string_view shortName;
    std::string_view fullName;
};

const ParamTypeRow* RowOf(EUIEventParamType type) {
    // A row carries no key: its position is the enumeration value, so Int = 4 picks the fifth row,
    // "int". A row inserted or moved out of step would shift the types after it.
    static const ParamTypeRow rows[] = {
        {typeid(UIBindParamVo*), "UIBindParamVo", "LumoBind.UIBindParamVo"},
        {typeid(engine::Value), "object", "System.object"},
        {typeid(bool), "bool", "System.bool"},
        {typeid(std::string), "string", "System.string"},
        {typeid(std::int32_t), "int", "System.int"},
        {typeid(float), "float", "System.float"},
        {typeid(engine::Vector3), "Vector3", "engine.Vector3"},
        {typeid(std::vector<std::int32_t>), "List<int>", "System.Collections.Generic.List<int>"},
        {typeid(std::vector<std::int64_t>), "List<long>", "System.Collections.Generic.List<long>"},
        {typeid(std::vector<std::string>), "List<string>",
         "System.Collections.Generic.List<string>"},
        {typeid(std::int64_t), "long", "System.long"},
        {typeid(std::uint32_t), "uint", "System.uint"},
        {typeid(std::uint64_t), "ulong", "System.ulong"},
        {typeid(double), "double", "System.double"},
        {typeid(engine::Vector2), "Vector2", "engine.Vector2"},
        {typeid(engine::SceneObject*), "SceneObject", "engine.SceneObject"},
    };
    // The signed cast lets the check below reject negative numbers too: with sixteen rows, -1 and
    // 16 both end in the log.
    const auto index = static_cast<std::int32_t>(type);
    if (index >= 0 && index < static_cast<std::int32_t>(std::size(rows))) return &rows[index];
    LumoFramework::Logger::LogError("没有实现这个新类型 {0}", type);
    return nullptr;
}

}  // namespace

const std::type_info& UIEventParamTypeHelper::GetParamType(EUIEventParamType type) {
    const ParamTypeRow* row = RowOf(type);
    // The fallback equals the answer for Int, so the result alone cannot reveal an unknown type;
    // IsKnown can.
    return row != nullptr ? row->type : typeid(std::int32_t);
}

std::string UIEventParamTypeHelper::GetParamTypeString(EUIEventParamType type) {
    const ParamTypeRow* row = RowOf(type);
    return row != nullptr ? std::string(row->shortName) : std::string();
}

std::string UIEventParamTypeHelper::GetParamTypeFullString(EUIEventParamType type) {
    const ParamTypeRow* row = RowOf(type);
    return row != nullptr ? std::string(row->fullName) : std::string();
}

bool UIEventParamTypeHelper::IsKnown(EUIEventParamType type) {
    const auto index = static_cast<std::int32_t>(type);
    // The bounds are the first and last members, so one added after SceneObject needs the upper
    // bound moved as well as a new row.
    return index >= static_cast<std::int32_t>(EUIEventParamType::ParamVo) &&
           index <= static_cast<std::int32_t>(EUIEventParamType::SceneObject);
}

}  // namespace LumoBind
