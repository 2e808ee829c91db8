/*
 * Hands the launch over from the finished hot update to the game in two asynchronous steps, each
 * loading one entry template and instantiating it. The first step makes "Corvid"; the game then
 * calls OnCorvidInited, which makes "Stage Craft" and raises the event. Both steps go through
 * LoadEntry, whose failures end in HandOffFailed. There m_HandedOff separates a failed launch,
 * which the hot update must show as Failed, from a late error in a running game.
 */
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
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgResourceComponent.h"
#include "launcher/StgUIComponent.h"

STG_REGISTER_TYPE(StgBaseComponent, engine::Component, "StgBaseComponent",
                  .Method("OnCorvidInited", &StgBaseComponent::OnCorvidInited));

namespace {

constexpr const char* kCorvidPath = "Assets/GameMain/Entry/Corvid.prefab";
constexpr const char* kStageCraftPath = "Assets/GameMain/Entry/Stage Craft.prefab";

// Sets position and scale relative to the parent; the rotation stays as the template gave it.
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
    // Cleared before the load starts, so that a failure of this hand-off takes the full failure
    // path even if an earlier stage had already stood.
    m_HandedOff = false;
    // The load answers later, when this component may be gone; the weak handle lets the callback
    // find that out, where a captured this would dangle.
    const engine::Ref<StgBaseComponent> self(this);
    LoadEntry(kCorvidPath, [self](const engine::TemplateAsset& asset) {
        StgBaseComponent* base = self.Get();
        // With the component gone there is no parent to place the object under. True ends the
        // matter quietly instead of sending it down the failure path.
        if (base == nullptr) return true;
        engine::SceneObject* corvid = engine::Instantiate(asset, base->transform()->parent());
        if (corvid == nullptr) return false;
        corvid->SetName("Corvid");
        ResetPlacement(*corvid);
        // Kept so that HandOffFailed can destroy this object if the second step fails.
        base->m_Corvid = engine::Ref<engine::SceneObject>(corvid);
        return true;
    });
}

void StgBaseComponent::OnCorvidInited() {
    engine::Log::Info("OnCorvidInited!!");
    const engine::Ref<StgBaseComponent> self(this);
    LoadEntry(kStageCraftPath, [self](const engine::TemplateAsset& asset) {
        // The unpacking bar is completed as soon as the template is loaded, before the
        // instantiation, so it also completes when the instantiation then fails.
        if (StgUIComponent* ui = StgBuiltinEntry::UI.Get()) ui->StopUnpacking();
        engine::Log::Info("OnStagecraftInited!!");
        engine::SceneObject* stage = engine::Instantiate(asset, nullptr);
        if (stage == nullptr) return false;
        stage->SetName("Stage Craft");
        // Sibling indices count from 0, so 1 is the second place among the root objects.
        stage->transform()->SetSiblingIndex(1);
        ResetPlacement(*stage);
        if (StgBaseComponent* base = self.Get()) {
            // Set before the event is raised, so that a listener that brings about another failing
            // load gets a log line and does not turn the finished launch into Failed.
            base->m_HandedOff = true;
            base->m_onStagecraftInited.RaiseCatching({});
        }
        return true;
    });
}

void StgBaseComponent::LoadEntry(const char* path,
                                 std::function<bool(const engine::TemplateAsset&)> place) {
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    if (resource == nullptr || resource->DefaultPackage == nullptr) {
        // LoadAsset would refuse without calling back.
        HandOffFailed(std::string(resource == nullptr ? "there is no resource component to load "
                                                      : "there is no package to load ") +
                      path);
        return;
    }
    const engine::Ref<StgBaseComponent> self(this);
    resource->LoadAsset<engine::TemplateAsset>(
        path, [self, path, place = std::move(place)](bool success, engine::Object* asset) {
            const auto* entry = dynamic_cast<const engine::TemplateAsset*>(asset);
            // The load or the instantiation has logged its own reason.
            std::string why;
            // A load that succeeds but yields some other asset type counts as a failed load too,
            // since the cast then gives null.
            if (!success || entry == nullptr) {
                why = std::string("cannot load ") + path;
            } else if (!place(*entry)) {
                why = std::string("cannot instantiate ") + path;
            } else {
                return;
            }
            if (StgBaseComponent* base = self.Get()) base->HandOffFailed(why);
        });
}

void StgBaseComponent::HandOffFailed(const std::string& why) {
    // Once the stage stands, the game runs: a later call of the game's (a second stage) only logs.
    if (m_HandedOff) {
        engine::Log::Error("StgBaseComponent: " + why);
        return;
    }
    engine::Log::Error("StgBaseComponent: the hand-off to the game failed: " + why);
    // A retry starts the game afresh; the first entry object of this hand-off must not run beside
    // the next one.
    if (engine::SceneObject* corvid = m_Corvid.Get()) engine::Object::Destroy(corvid);
    // Emptied so that a later failure does not act on the handle of an object already given up.
    m_Corvid = {};
    // The hot update's attempt number has not changed since it finished, so this failure belongs
    // to the same attempt, and a second one in that attempt is ignored there.
    if (StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get()) hotfix->EnterStatusFailed();
}

void StgBaseComponent::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("EditorResourceMode", EditorResourceMode);
}
