// The sample game's second module, stored in the package without encryption. Its StageCraft
// component sits on the "Stage Craft" entry template, the stage the game plays on.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/hotload/ModuleApi.h"
#include "engine/templates/FieldVisitor.h"

namespace corvid::stage {

class StageCraft : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Title", m_Title);
    }
    void Start() override {
        engine::Log::Info("StageCraft ready: " + m_Title + " on \"" + sceneObject()->name() + "\"");
    }

private:
    std::string m_Title;
};

void RegisterTypes(engine::hotload::ModuleTypes& types) {
    types.Add(engine::TypeBuilder<StageCraft, engine::Component>("Corvid.Nebo.Stage.StageCraft"));
}

}  // namespace corvid::stage

STG_HOTLOAD_MODULE("Corvid.Nebo.Stage", &corvid::stage::RegisterTypes)
