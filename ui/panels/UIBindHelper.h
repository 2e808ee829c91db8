#pragma once
// UIBindHelper: the registry of the generated UI classes' records (UIBindVo.h), in three maps:
// by the class to create, by package then resource name, and by panel name (panels only).
//
// The hot-loaded code sets the function that returns every record before the panel manager
// starts; the panel manager's start calls InitAllBind once, which calls the function once and
// copies the records into the maps:
//
//     UIBindHelper::SetInternalGameGetUIBindVoFunc(&Game::GetAllUIBindVo);
//     ...
//     std::optional<UIBindVo> main = UIBindHelper::GetBindVoByPanelName("MainPanel");
//
// Two states: not initialised (at start, after a failed InitAllBind, after Reset) and
// initialised. A failed InitAllBind keeps the maps it found and may be retried; a successful one
// refuses every further call until Reset. Lookups log one error line and give none on a miss.
// A hot-loaded module that goes away calls Reset (and sets no function) so that no record of its
// classes stays behind (docs/ui-codegen.md).
//
// Process-wide, as the records are; main thread only, no locks.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/panels/UIBindVo.h"
#include "ui/panels/UIType.h"

namespace LumoFramework {

class UIBindHelper {
public:
    using GetUIBindVoFunc = std::function<std::vector<UIBindVo>()>;

    UIBindHelper() = delete;

    // ---- Set by the hot-loaded code -------------------------------------------------------------
    static void SetInternalGameGetUIBindVoFunc(GetUIBindVoFunc func);
    static bool IsInit();

    // ---- Lookups ------------------------------------------------------------------------------
    static std::optional<UIBindVo> GetBindVoByPath(std::string_view pkgName,
                                                   std::string_view resName);
    static std::optional<UIBindVo> GetBindVoByType(const UIType& uiType);
    template <class T>
    static std::optional<UIBindVo> GetBindVoByType() {
        return GetBindVoByType(UIType::Of<T>());
    }
    // Forgets every record: every lookup fails as for a missing one until InitAllBind runs again.
    static void Reset();

    // ---- The framework's own ------------------------------------------------------------------
    // Builds the maps from one call of the function; false (logged) when already initialised,
    // without a function, or when it gives no records or fails.
    static bool InitAllBind();
    static std::optional<UIBindVo> GetBindVoByPanelName(std::string_view panelName);
    static const GetUIBindVoFunc& InternalGameGetUIBindVoFunc();
    // The BasePanel class: a record with it as CodeType is a panel.
    static const UIType& BasePanelType();
};

}  // namespace LumoFramework
