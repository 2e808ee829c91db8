#pragma once
// The launcher's base service: the device and launcher languages, the debug flag, and the two
// steps that hand control to the hot-loaded game.
//
// The hand-off: 0.3 s after the hot update has finished, the status machine calls
// OnEnterStagecraft, which reports "finish_hotfix" and instantiates the game's first entry object
// "Assets/GameMain/Entry/Corvid.prefab" from the patched package, named "Corvid", beside the
// launcher's service objects (a child of this component's parent object). Its components belong to
// the hot-update modules; when the game is up it calls OnCorvidInited (by name, through TypeInfo:
// the class is registered as "StgBaseComponent" with the zero-argument method "OnCorvidInited"),
// and the launcher instantiates "Assets/GameMain/Entry/Stage Craft.prefab" as the second root
// object of the scene, named "Stage Craft", and completes the launch form's unpacking bar. Each
// OnCorvidInited call makes one more "Stage Craft". OnStagecraftInited() is raised once the stage
// stands: the hand-off is done.
//
// A hand-off that fails (an entry template that does not load or does not instantiate, for
// example one naming a class no module registers) is an error line "StgBaseComponent: the
// hand-off to the game failed: ..." and the status Failed, which the launch form answers with
// its alert and retry like any other failure; the "Corvid" made by the failed hand-off is
// destroyed, so that a retry does not start a second game beside it. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class TemplateAsset;
}

class StgBaseComponent : public engine::Component {
public:
    // Set on the launcher object's template; nothing in the launcher reads it.
    bool EditorResourceMode = false;
    // The device language, recorded at creation.
    engine::SystemLanguage SystemLanguage = engine::SystemLanguage::Unknown;
    // The launcher language, written by the localization component.
    engine::SystemLanguage Language = engine::SystemLanguage::Unknown;

    // True in a debug build of the player.
    bool IsDebug() const;

    // Records the device language, turns off running in the background and keeps the screen
    // from sleeping.
    void Awake() override;

    // First hand-off step: logs "OnHotfixFinished!!", reports "finish_hotfix", instantiates
    // "Corvid".
    void OnEnterStagecraft();
    // Second hand-off step, called by the hot-loaded game: logs "OnCorvidInited!!", instantiates
    // "Stage Craft" (logging "OnStagecraftInited!!" once it is loaded).
    void OnCorvidInited();
    // Raised when the game's stage stands: the hand-off is done.
    engine::Listeners<void()>& OnStagecraftInited() { return m_onStagecraftInited; }

    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    // Loads an entry template from the default package and hands it to `place`, which stands it
    // up (false: it could not); a load or placement that fails ends in HandOffFailed.
    void LoadEntry(const char* path, std::function<bool(const engine::TemplateAsset&)> place);
    void HandOffFailed(const std::string& why);

    engine::Event<void()> m_onStagecraftInited;
    // The "Corvid" of the hand-off under way, and whether its stage stands.
    engine::Ref<engine::SceneObject> m_Corvid;
    bool m_HandedOff = false;
};
