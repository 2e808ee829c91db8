#pragma once
// ILumoPanel: a window that the panel manager stacks on one of its layers. Its settings are read
// through these members each time they are needed, never from a stored copy.

#include <cstdint>

#include "ui/panels/EPanelLayer.h"
#include "ui/panels/ILumoWindow.h"
#include "ui/panels/WindowOptions.h"
#include "ui/panels/WindowStackOptions.h"

namespace LumoFramework {

class ILumoPanel : public ILumoWindow {
public:
    virtual EPanelLayer Layer() const = 0;
    virtual EPanelOption PanelOption() const = 0;
    virtual EPanelStackOption StackOption() const = 0;
    // Within a layer, panels stand by ascending priority, the last in front.
    virtual std::int32_t Priority() const = 0;
};

}  // namespace LumoFramework
