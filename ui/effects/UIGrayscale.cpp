/*
 * Applies the gray amount by rewriting one field of the effect component's key, so the other
 * effect settings in that key survive.
 */
#include "ui/effects/UIGrayscale.h"

#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/SceneObjectExtensions.h"
#include "ui/effects/UIMaterialEffect.h"

namespace LumoFramework {

namespace {

void SetGray(UIMaterialEffect& effect, std::uint8_t gray) {
    UIEffectMaterialKey key = effect.MaterialKey();
    key.GrayScale = gray;
    // The key goes first: a changed key gives back the held material, and marking dirty then makes
    // the graphic ask for the new one.
    effect.SetMaterialKey(key);
    effect.MarkDirty();
}

}  // namespace

void UIGrayscale::SetGrayScale(std::uint8_t value) {
    if (value == grayscale) return;
    grayscale = value;
    Refresh();
}

void UIGrayscale::Refresh() {
    UIMaterialEffect* effect = materialEffect.Get();
    if (effect == nullptr) {
        effect = ComponentExtensions::GetOrAddComponent<UIMaterialEffect>(this);
        materialEffect = effect;
    }
    if (effect != nullptr) SetGray(*effect, grayscale);
}

void UIGrayscale::OnDestroy() {
    // Uses just the effect found earlier; going through Refresh could add a component during
    // destruction.
    if (UIMaterialEffect* effect = materialEffect.Get()) SetGray(*effect, 0);
}

void UIGrayscale::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("grayscale", grayscale);
}

STG_REGISTER_TYPE(LumoFramework::UIGrayscale, engine::Component, "LumoFramework.UIGrayscale");

}  // namespace LumoFramework
