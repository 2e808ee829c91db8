#include "launcher/StgBaseComponent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgResourceComponent.h"
#include "launcher/StgUIComponent.h"

STG_REGISTER_TYPE(StgBaseComponent, engine::Component, "StgBaseComponent",
                  .Method("OnCorvidInited", &StgBaseComponent::OnCorvidInited));

namespace {

constexpr const char* kCorvidPath = "Assets/GameMain/Entry/Corvid.prefab";
constexpr const char* kStageCraftPath = "Assets/GameMain/Entry/Stage Craft.prefab";

// Loads an entry template from the default package; `place` gets it once it is loaded.
void LoadEntry(const char* path, std::function<void(const engine::TemplateAsset&)> place) {
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    if (resource == nullptr) {
        engine::Log::Error(std::string("StgBaseComponent: no resource component to load ") + path);
        return;
    }
    resource->LoadAsset<engine::TemplateAsset>(
        path, [place = std::move(place)](bool success, engine::Object* asset) {
            const auto* entry = dynamic_cast<const engine::TemplateAsset*>(asset);
            if (success && entry != nullptr) place(*entry);
        });
}

void ResetPlacement(engine::SceneObject& object) {
    object.transform()->SetLocalPosition(engine::Vector3::zero);
    object.transform()->SetLocalScale(engine::Vector3::one);
}

}  // namespace

bool StgBaseComponent::IsDebug() const {
    return engine::Application::isDebugBuild();
}

void StgBaseComponent::Awake() {
    SystemLanguage = engine::Application::systemLanguage();
    engine::Application::SetRunInBackground(false);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void StgBaseComponent::OnEnterStagecraft() {
    engine::Log::Info("OnHotfixFinished!!");
    if (StgAnalyticsComponent* analytics = StgBuiltinEntry::Analytics.Get()) {
        analytics->LogCustomEvent("finish_hotfix");
    }
    const engine::Ref<StgBaseComponent> self(this);
    LoadEntry(kCorvidPath, [self](const engine::TemplateAsset& asset) {
        StgBaseComponent* base = self.Get();
        if (base == nullptr) return;
        engine::SceneObject* corvid = engine::Instantiate(asset, base->transform()->parent());
        if (corvid == nullptr) return;
        corvid->SetName("Corvid");
        ResetPlacement(*corvid);
    });
}

void StgBaseComponent::OnCorvidInited() {
    engine::Log::Info("OnCorvidInited!!");
    const engine::Ref<StgBaseComponent> self(this);
    LoadEntry(kStageCraftPath, [self](const engine::TemplateAsset& asset) {
        if (StgUIComponent* ui = StgBuiltinEntry::UI.Get()) ui->StopUnpacking();
        engine::Log::Info("OnStagecraftInited!!");
        if (StgBaseComponent* base = self.Get()) base->m_onStagecraftInited.RaiseCatching({});
        engine::SceneObject* stage = engine::Instantiate(asset, nullptr);
        if (stage == nullptr) return;
        stage->SetName("Stage Craft");
        stage->transform()->SetSiblingIndex(1);
        ResetPlacement(*stage);
    });
}

void StgBaseComponent::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("EditorResourceMode", EditorResourceMode);
}
