#pragma once
// UIBase: the abstract base of every UI object (panel, view, component). A UI object is a plain
// engine object, not a component: it is bound to one instantiated template through the
// template's UIBindCDETable, which holds it by its engine identity (a Ref), so a table never
// points at a UI object that is gone.
//
// The generated classes of the hot-loaded game derive from the leaves of this tree and are
// registered with the engine's type registry (docs/ui-codegen.md), which creates them with no
// arguments from their record's CreatorType. BaseComponent is the leaf for objects that are
// neither panels nor views; the windows are in BaseWindow.h.

#include <string>

#include "engine/core/Object.h"

namespace LumoFramework {

class UIBase : public engine::Object {
public:
    ~UIBase() override = default;

protected:
    UIBase() = default;
};

class BaseComponent : public UIBase {};

}  // namespace LumoFramework
