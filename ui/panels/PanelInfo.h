#pragma once
// PanelInfo: the panel manager's record of one panel name. The manager makes it on the first
// lookup of the name and keeps it for good (its address is stable: the layers' panel stacks hold
// it by pointer); the live panel comes and goes.
//
//   | state   | UIBasePanel | where the panel stands                                        |
//   |---------|-------------|---------------------------------------------------------------|
//   | known   | none        | nowhere: before the first open, after destruction             |
//   | stacked | the panel   | in its layer's stack, a child of the layer's rectangle        |
//   | cached  | the panel   | in no stack, hidden under the Cache layer's rectangle         |
//
// The panel is held by Ref: a panel whose template instance was destroyed reads as none.

#include <string>
#include <utility>

#include "engine/core/Ref.h"

namespace LumoFramework {

class BasePanel;
class PanelMgr;
class UIBase;

class PanelInfo {
public:
    PanelInfo(std::string pkgName, std::string resName, std::string name)
        : m_PkgName(std::move(pkgName)), m_ResName(std::move(resName)), m_Name(std::move(name)) {}

    // The live panel; none before its creation and after its destruction.
    BasePanel* UIBasePanel() const { return m_UIBasePanel.Get(); }
    // The package and resource name of the panel's template (from its registration record).
    const std::string& PkgName() const { return m_PkgName; }
    const std::string& ResName() const { return m_ResName; }
    // The name the record is stored under.
    const std::string& Name() const { return m_Name; }
    // A live panel exists and its scene object's own active flag is on.
    bool ActiveSelf() const;

private:
    friend class PanelMgr;

    // None clears the panel; a panel becomes the record's; any other UI object is refused with
    // "当前UI 不是Panel 请检查 <package> <resource>" and the record stays as it was (false).
    bool Reset(UIBase* uiBase);

    engine::Ref<BasePanel> m_UIBasePanel;
    std::string m_PkgName;
    std::string m_ResName;
    std::string m_Name;
};

}  // namespace LumoFramework
