// A hot-update module with a generated panel class of its own: it registers the class with the
// engine's type registry and hands its record to the UI registry, as the game does.

#include <vector>

#include "engine/hotload/ModuleApi.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/UIBindVo.h"

namespace moduletest {

class BagPanelBase : public LumoFramework::BasePanel {};
class BagPanel : public BagPanelBase {};

std::vector<LumoFramework::UIBindVo> GetAllUIBindVo() {
    using namespace LumoFramework;
    return {UIBindVo::Of<BasePanel, BagPanelBase, BagPanel>("Bag", "BagPanel")};
}

void RegisterTypes(engine::hotload::ModuleTypes& types) {
    types.Add(engine::TypeBuilder<BagPanelBase, LumoFramework::BasePanel>("Test.Bag.BagPanelBase"));
    types.Add(engine::TypeBuilder<BagPanel, BagPanelBase>("Test.Bag.BagPanel"));
    LumoFramework::UIBindHelper::SetInternalGameGetUIBindVoFunc(&GetAllUIBindVo);
}

}  // namespace moduletest

STG_HOTLOAD_MODULE("Test.UIPanels", moduletest::RegisterTypes);
