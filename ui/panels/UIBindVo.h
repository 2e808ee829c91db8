#pragma once
// UIBindVo: the registration record of one generated UI class, copied by value everywhere.
//
// The code generator writes one per panel, view and component class of the game; the hot-loaded
// code hands them all to UIBindHelper as one function (docs/ui-codegen.md):
//
//     UIBindVo::Of<BasePanel, MainPanelBase, MainPanel>("Main", "MainPanel")
//
// CodeType is the framework base of the class's kind (BasePanel, BaseView, BaseComponent);
// BaseType the generated base class, carried and never read; CreatorType the class to create.
// PkgName and ResName name the template (package, resource); a panel's ResName is also its
// panel name. An empty name makes the record unreachable by path and by panel name.

#include <cstdint>
#include <string>
#include <utility>

#include "ui/panels/UIType.h"

namespace LumoFramework {

// The three kinds of generated class; nothing reads it.
enum class EUICodeType : std::int32_t { Panel = 0, View = 1, Component = 2 };

struct UIBindVo {
    UIType CodeType;
    UIType BaseType;
    UIType CreatorType;
    std::string PkgName;
    std::string ResName;

    template <class Code, class Base, class Creator>
    static UIBindVo Of(std::string pkgName, std::string resName) {
        return {UIType::Of<Code>(), UIType::Of<Base>(), UIType::Of<Creator>(), std::move(pkgName),
                std::move(resName)};
    }

    friend bool operator==(const UIBindVo&, const UIBindVo&) = default;
};

}  // namespace LumoFramework
