#pragma once
// UIMaterialEffect: hands the shared material of its effect (UIEffectMaterials.h) to the UI
// graphic on its object, through the graphic's material-modifier hook.
//
// The material is fetched when the graphic asks for its material while the component is enabled,
// and held (one reference) until the key changes or the component is destroyed, when it is given
// back. Enabling and disabling mark the graphic's material dirty, so the graphic asks again.
// A key that needs no material, or a missing shader, leaves the graphic's own material.
//
// Stored field: `materialKey`, the effect description, field by field.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MaterialModifier.h"
#include "ui/effects/UIEffectMaterialKey.h"

namespace LumoFramework {

class UIMaterialEffect : public engine::Component, public engine::IMaterialModifier {
public:
    const UIEffectMaterialKey& MaterialKey() const { return materialKey; }
    // A key equal to the current one changes nothing; another gives the held material back.
    void SetMaterialKey(const UIEffectMaterialKey& key);
    // Marks the graphic's material dirty, if there is a graphic.
    void MarkDirty();

    engine::Material* GetModifiedMaterial(engine::Material* baseMaterial) override;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override { MarkDirty(); }
    void OnDisable() override { MarkDirty(); }
    void OnDestroy() override;

private:
    void FreeMaterial();

    engine::Ref<engine::Graphic> graphic;
    UIEffectMaterialKey materialKey;
    engine::Ref<engine::Material> material;
};

}  // namespace LumoFramework
