// The sample game's entry module. Its CorvidGame component sits on the "Corvid" entry template;
// when it starts it starts the UI framework (the countdowns that end timed input blocks, then the
// panel manager, which builds the UI root and its layers) and opens its first panel, the lobby;
// then it tells the launcher that the game is up, and the launcher goes on to the "Stage Craft"
// template.
//
// The module shares only public headers with the program, so it reaches the launcher through the
// type registry: the launcher's base component by its registered name, its callback as a named
// method. It also brings the game's UI classes (ui/), which build on the program's UI framework,
// and registers them when it loads.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/hotload/ModuleApi.h"
#include "foundation/CountDownMgr.h"
#include "foundation/MgrCenter.h"
#include "foundation/Singleton.h"
#include "sample/modules/hotfix/ui/GeneratedUI.h"
#include "ui/panels/PanelMgr.h"

namespace corvid::hotfix {

constexpr const char* kLauncherComponent = "StgBaseComponent";
constexpr const char* kLauncherCallback = "OnCorvidInited";
constexpr const char* kFirstPanel = "LobbyPanel";

class CorvidGame : public engine::Component {
public:
    void Start() override {
        engine::Log::Info("CorvidGame started");
        StartAsync(engine::Ref<CorvidGame>(this)).Forget();
    }

private:
    // The game is up once its first panel is open (or its UI failed): only then is the launcher
    // told, so that the hand-off comes after the lobby stands.
    static engine::Task<void> StartAsync(engine::Ref<CorvidGame> self) {
        const bool ui = co_await StartUI();
        if (ui) {
            engine::Log::Info("CorvidGame: the UI root stands with its layers");
            const bool lobby = co_await OpenFirstPanel();
            if (lobby) {
                engine::Log::Info(std::string("CorvidGame: the first panel ") + kFirstPanel +
                                  " is open");
            } else {
                engine::Log::Error(std::string("CorvidGame: the first panel ") + kFirstPanel +
                                   " did not open");
            }
        }
        if (CorvidGame* game = self.Get()) game->NotifyLauncher();
    }

    // Whether the panel opened: it lives and is shown.
    static engine::Task<bool> OpenFirstPanel() {
        const std::shared_ptr<LumoFramework::PanelMgr> panels = LumoFramework::PanelMgr::Inst();
        if (panels == nullptr) co_return false;
        engine::Task<LumoFramework::BasePanel*> opening = panels->OpenPanelAsync(kFirstPanel);
        const LumoFramework::BasePanel* panel = co_await std::move(opening);
        co_return panel != nullptr && panels->ActiveSelf(kFirstPanel);
    }

    // The records were handed over when the module loaded; the loaders are the engine's own, which
    // find the UI root among the package's assets.
    static engine::Task<bool> StartUI() {
        using namespace LumoFramework;
        SingletonMgr::Initialize();
        MgrCenter* centre = MgrCenter::Inst();
        const std::shared_ptr<CountDownMgr> countDowns = CountDownMgr::Inst();
        const std::shared_ptr<PanelMgr> panels = PanelMgr::Inst();
        if (centre == nullptr || countDowns == nullptr || panels == nullptr) co_return false;
        const bool counting = co_await centre->Register(countDowns.get());
        if (!counting) co_return false;
        const bool started = co_await centre->Register(panels.get());
        co_return started;
    }

    void NotifyLauncher() {
        const engine::TypeInfo* launcherType = engine::TypeInfo::Find(kLauncherComponent);
        const engine::TypeInfo::Method* callback =
            launcherType != nullptr ? launcherType->FindMethod(kLauncherCallback) : nullptr;
        if (callback == nullptr) {
            engine::Log::Error(std::string("CorvidGame: the launcher offers no ") +
                                   kLauncherComponent + "." + kLauncherCallback,
                               this);
            return;
        }
        for (engine::Component* component : engine::FindComponents<engine::Component>(true)) {
            const engine::TypeInfo* type = component->GetType();
            if (type != nullptr && type->Is(*launcherType)) {
                callback->call(*component);
                return;
            }
        }
        engine::Log::Error(std::string("CorvidGame: no ") + kLauncherComponent + " in the scene",
                           this);
    }
};

void RegisterTypes(engine::hotload::ModuleTypes& types) {
    types.Add(engine::TypeBuilder<CorvidGame, engine::Component>("Corvid.Nebo.Hotfix.CorvidGame"));
    Corvid::Nebo::UI::RegisterUITypes(types);
}

}  // namespace corvid::hotfix

STG_HOTLOAD_MODULE("Corvid.Nebo.Hotfix", &corvid::hotfix::RegisterTypes)
