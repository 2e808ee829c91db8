// The sample game's second module, stored in the package without encryption. Its StageCraft
// component sits on the "Stage Craft" entry template, the stage the game plays on.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/hotload/ModuleApi.h"

namespace corvid::stage {

class StageCraft : public engine::Component {
public:
    void Start() override {
        engine::Log::Info("StageCraft ready on \"" + sceneObject()->name() + "\"");
    }
};

void RegisterTypes(engine::hotload::ModuleTypes& types) {
    types.Add(engine::TypeBuilder<StageCraft, engine::Component>("Corvid.Nebo.Stage.StageCraft"));
}

}  // namespace corvid::stage

STG_HOTLOAD_MODULE("Corvid.Nebo.Stage", &corvid::stage::RegisterTypes)
