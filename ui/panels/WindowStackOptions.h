#pragma once
// What a window undergoes when another of its kind takes its place: the stack options of views
// (read by their panel's current-view switch, BasePanel.h) and of the panels of the Panel layer
// (read by the panel manager's walks down the layer).

#include <cstdint>

namespace LumoFramework {

// A view's part in its panel's current-view switch.
enum class EViewWindowType : std::int32_t {
    // Replaces the current view and becomes it.
    View = 0,
    // Opens over the others and never becomes the current view.
    Popup = 1,
};

// What a shown view of kind View undergoes when its panel switches to another view.
enum class EViewStackOption : std::int32_t {
    // It stays shown.
    None = 0,
    // It is hidden at once; its close handler does not run.
    Visible = 1,
    // It is closed, with its close tween unless the new view skips it.
    VisibleTween = 2,
};

// What a panel of the Panel layer undergoes when another panel opens over it, and when the panel
// above it closes again.
//
//   | value        | covered                      | the panel above closes                       |
//   |--------------|------------------------------|----------------------------------------------|
//   | None         | stays shown                  | nothing to do; the walk down stops here      |
//   | Visible      | hidden                       | shown again; the walk stops here             |
//   | VisibleTween | hidden after its close tween | shown again with its open tween; walk stops  |
//   | Omit         | closed                       | passed over; the walk goes on below          |
enum class EPanelStackOption : std::int32_t {
    None = 0,
    Visible = 1,
    VisibleTween = 2,
    Omit = 3,
};

}  // namespace LumoFramework
