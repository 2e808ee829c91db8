#pragma once
// EPanelLayer: the panel manager's layers; a lower value is drawn in front. Count is the number
// of layers, Any stands for every layer in lookups.

#include <cstdint>

#include "foundation/EnumNames.h"

namespace LumoFramework {

enum class EPanelLayer : std::int32_t {
    Top = 0,
    Tips = 1,
    Popup = 2,
    // The stack that open, back and home manage.
    Panel = 3,
    Scene = 4,
    // Where a panel goes whose layer has no rectangle.
    Bottom = 5,
    // Where cached panels and UI objects made without a parent are parked, hidden.
    Cache = 6,
    Count = 7,
    Any = 8,
};

template <>
struct EnumNames<EPanelLayer> {
    static constexpr EnumEntry<EPanelLayer> Items[] = {
        {EPanelLayer::Top, "Top"},     {EPanelLayer::Tips, "Tips"},
        {EPanelLayer::Popup, "Popup"}, {EPanelLayer::Panel, "Panel"},
        {EPanelLayer::Scene, "Scene"}, {EPanelLayer::Bottom, "Bottom"},
        {EPanelLayer::Cache, "Cache"}, {EPanelLayer::Count, "Count"},
        {EPanelLayer::Any, "Any"},
    };
};

}  // namespace LumoFramework
