#include "ui/effects/UIMaterialEffect.h"

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "ui/effects/UIEffectMaterials.h"

namespace LumoFramework {

void UIMaterialEffect::Awake() {
    graphic = GetComponent<engine::Graphic>();
}

void UIMaterialEffect::SetMaterialKey(const UIEffectMaterialKey& key) {
    if (key == materialKey) return;
    materialKey = key;
    FreeMaterial();
}

void UIMaterialEffect::MarkDirty() {
    if (engine::Graphic* g = graphic.Get()) g->SetMaterialDirty();
}

engine::Material* UIMaterialEffect::GetModifiedMaterial(engine::Material* baseMaterial) {
    engine::Material* result = baseMaterial;
    if (isActiveAndEnabled()) {
        if (material.Get() == nullptr) material = UIEffectMaterials::Get(materialKey);
        if (engine::Material* held = material.Get()) result = held;
    }
    // The engine has no masks, so a graphic's own masking modification would change nothing.
    return result;
}

void UIMaterialEffect::OnDestroy() {
    // Given back, or the shared material would outlive every graphic that used it.
    FreeMaterial();
}

void UIMaterialEffect::FreeMaterial() {
    if (engine::Material* held = material.Get()) UIEffectMaterials::Free(held);
    material.Reset();
}

void UIMaterialEffect::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("materialKey", materialKey);
}

STG_REGISTER_TYPE(LumoFramework::UIMaterialEffect, engine::Component,
                  "LumoFramework.UIMaterialEffect");

}  // namespace LumoFramework
