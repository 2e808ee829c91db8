// A hot-update module that builds on every library a game host exports: a generated panel pair
// and a data bind of its own over the framework's classes, and a component that calls into the
// foundation, the loading front, the effects and the widgets. Each use is bound to the host's
// code when the module is loaded, so a library the host does not carry fails the load.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/hotload/ModuleApi.h"
#include "foundation/IDHelper.h"
#include "ui/binding/UIDataBind.h"
#include "ui/effects/UIGrayscale.h"
#include "ui/loading/LumoLoadHelper.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/UIBindVo.h"
#include "ui/widgets/UIBlock.h"

namespace hostprobe {

class ProbePanelBase : public LumoFramework::BasePanel {};
class ProbePanel : public ProbePanelBase {};

class ProbeBind : public LumoBind::UIDataBindSelectBase {
protected:
    void OnValueChanged() override {}
    std::int32_t Mask() const override { return -1; }
};

class ProbeUser : public engine::Component {
public:
    void Probe() {
        const bool guid = LumoFramework::IDHelper::GetGuid() != 0;
        const bool valid = LumoFramework::LumoLoadHelper::VerifyAssetValidity("Probe/Missing");
        auto* gray = sceneObject()->AddComponent<LumoFramework::UIGrayscale>();
        gray->SetGrayScale(1);
        engine::SceneObject* block = engine::SceneObject::CreateUI("Block", transform());
        const bool blocks = block->AddComponent<LumoFramework::UIBlock>()->raycastTarget();
        sceneObject()->AddComponent<ProbeBind>();
        engine::Log::Info("probe: guid " + std::to_string(guid) + ", valid " +
                          std::to_string(valid) + ", gray " + std::to_string(gray->GrayScale()) +
                          ", block " + std::to_string(blocks));
    }
};

std::vector<LumoFramework::UIBindVo> GetAllUIBindVo() {
    using namespace LumoFramework;
    return {UIBindVo::Of<BasePanel, ProbePanelBase, ProbePanel>("Probe", "ProbePanel")};
}

void RegisterTypes(engine::hotload::ModuleTypes& types) {
    using namespace LumoFramework;
    types.Add(engine::TypeBuilder<ProbePanelBase, BasePanel>("HostProbe.ProbePanelBase"));
    types.Add(engine::TypeBuilder<ProbePanel, ProbePanelBase>("HostProbe.ProbePanel"));
    types.Add(
        engine::TypeBuilder<ProbeBind, LumoBind::UIDataBindSelectBase>("HostProbe.ProbeBind"));
    types.Add(engine::TypeBuilder<ProbeUser, engine::Component>("HostProbe.ProbeUser")
                  .Method("Probe", &ProbeUser::Probe));
    UIBindHelper::SetInternalGameGetUIBindVoFunc(&GetAllUIBindVo);
}

}  // namespace hostprobe

STG_HOTLOAD_MODULE("Host.Probe", hostprobe::RegisterTypes);
