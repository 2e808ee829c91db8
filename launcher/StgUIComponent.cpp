/*
 * Builds the launch form from a built-in template and forwards later requests to it through the
 * ILaunchForm interface. InitLaunchForm has to run first: until it has filled NodeLaunchForm, the
 * two forwarding methods do nothing.
 */
#include "launcher/StgUIComponent.h"

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Resources.h"
#include "engine/templates/TemplateAsset.h"
#include "launcher/ILaunchForm.h"

STG_REGISTER_TYPE(StgUIComponent, engine::Component, "StgUIComponent");

namespace {

// Looks the form up anew for each request; an empty reference or an object without the component
// gives null, and both callers then drop the request.
ILaunchForm* FormOf(const engine::Ref<engine::SceneObject>& node) {
    engine::SceneObject* object = node.Get();
    return object != nullptr ? object->GetComponent<ILaunchForm>() : nullptr;
}

}  // namespace

void StgUIComponent::InitLaunchForm() {
    const auto* form = engine::Resources::Load<engine::TemplateAsset>("Launch/LaunchForm");
    if (form == nullptr) {
        engine::Log::Error("StgUIComponent.InitLaunchForm: there is no template Launch/LaunchForm");
        return;
    }
    NodeLaunchForm = engine::Instantiate(*form, transform());
}

void StgUIComponent::UpdateLaunchPanel(bool enabled) {
    if (ILaunchForm* form = FormOf(NodeLaunchForm)) form->UpdatePanel(enabled);
}

void StgUIComponent::StopUnpacking() {
    if (ILaunchForm* form = FormOf(NodeLaunchForm)) form->StopUnpacking();
}
