// stg-launcher: the client. It builds the launcher object from the built-in template
// "Launch/Launcher" (the entry component and the seven services), runs the frame loop in real
// time and walks the hot-update road up to the hand-off to the hot-loaded game. When standard
// output is a terminal it draws the launch screen there (status line, download and unpacking
// bars, alerts whose buttons answer to 1/Enter and 2/Esc, the latest log lines); otherwise it
// writes plain log lines to standard error.
//
//   stg-launcher [--settings FILE] [--version-url URL] [--data DIR] [--resources DIR]
//                [--app-version V] [--frames N | --until-handoff] [--log-level LEVEL]
//
// --settings      the settings file (default: settings.json beside the program, if there is one)
// --version-url   the version-file address, in place of both of the settings' base addresses
// --data          the data folder: preferences and the package cache (default: data beside the
//                 program)
// --resources     the built-in resource folder (default: Resources beside the program)
// --app-version   the application version (default 1.0.0)
// --frames N      stop after N frames; --until-handoff (the default) stops once the game's stage
//                 stands ("OnStagecraftInited!!") or the road ends in a failure status (with a
//                 keyboard on the terminal's screen, a failure waits for the alert's answer)
// --log-level     info, warning or error: the lowest level written (default info)
//
// Exit status: 0 after the hand-off (or N frames), 1 when the road ends in a failure status,
// the alert's Quit is pressed, the run is interrupted or cannot start, 2 for bad flags, 3 when
// another launcher is using the data folder (the folder is locked for the whole run, so that two
// launchers never clear or overwrite each other's files).

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "apps/stg-launcher/TerminalScreen.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/FolderLock.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Resources.h"
#include "engine/templates/TemplateAsset.h"
#include "launcher/HotfixStatus.h"
#include "launcher/LaunchForm.h"
#include "launcher/LauncherSettings.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgUIComponent.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: stg-launcher [--settings FILE] [--version-url URL] [--data DIR] [--resources DIR]\n"
    "                    [--app-version V] [--frames N | --until-handoff] [--log-level LEVEL]\n"
    "  LEVEL: info, warning or error\n";

constexpr auto kFrameTime = std::chrono::microseconds(16667);
constexpr int kDataFolderInUse = 3;

struct Options {
    std::optional<fs::path> settings;
    std::optional<std::string> versionUrl;
    fs::path data;
    fs::path resources;
    std::optional<std::string> appVersion;
    std::optional<std::int64_t> frames;  // none: until the hand-off
    engine::LogLevel logLevel = engine::LogLevel::Info;
};

int BadFlags(const std::string& message) {
    std::cerr << "stg-launcher: " << message << "\n" << kUsage;
    return 2;
}

// The folder of the running program.
fs::path ProgramFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

std::optional<engine::LogLevel> LevelNamed(std::string_view name) {
    if (name == "info") return engine::LogLevel::Info;
    if (name == "warning") return engine::LogLevel::Warning;
    if (name == "error") return engine::LogLevel::Error;
    return std::nullopt;
}

// The launch form the UI service made, or none.
LaunchForm* CurrentLaunchForm() {
    const StgUIComponent* ui = StgBuiltinEntry::UI.Get();
    engine::SceneObject* node = ui != nullptr ? ui->NodeLaunchForm.Get() : nullptr;
    return node != nullptr ? node->GetComponent<LaunchForm>() : nullptr;
}

int Run(const Options& options) {
    engine::Log::SetStderrLevel(options.logLevel);

    LauncherSettings settings;
    const fs::path settingsFile = options.settings.value_or(ProgramFolder() / "settings.json");
    if (options.settings || fs::exists(settingsFile)) {
        std::string error;
        std::optional<LauncherSettings> loaded = LauncherSettings::Load(settingsFile, error);
        if (!loaded) {
            // The text may quote the file's own keys.
            std::cerr << "stg-launcher: " << engine::EscapeControlCharacters(error) << "\n";
            return 1;
        }
        settings = std::move(*loaded);
    }
    if (options.versionUrl) {
        settings.debugVersionUrl = *options.versionUrl;
        settings.releaseVersionUrl = *options.versionUrl;
        if (const std::optional<std::string> broken = settings.Validate()) {
            std::cerr << "stg-launcher: --version-url: " << *broken << "\n";
            return 2;
        }
    }
    // Held until the program ends.
    const engine::FolderLock dataLock(options.data);
    if (!dataLock.held()) {
        if (dataLock.busy()) {
            std::cerr << "stg-launcher: the data folder "
                      << engine::EscapeControlCharacters(options.data.string())
                      << " is in use by another launcher\n";
            return kDataFolderInUse;
        }
        std::cerr << "stg-launcher: " << engine::EscapeControlCharacters(dataLock.error()) << "\n";
        return 1;
    }
    // Set before the player starts: it takes them over as its environment.
    if (options.appVersion) engine::Application::SetVersion(*options.appVersion);
    // The client of an Android phone: the SDK and the packaged files are reached through the
    // Java side that stands in for the phone.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath(options.data.string());
    engine::Prefs::Open(options.data);
    engine::Resources::SetFolder(options.resources);

    std::unique_ptr<TerminalScreen> screen = TerminalScreen::OpenIfTerminal(options.logLevel);
    // Only a keyboard can answer a failure's alert; without one a failure ends the run.
    const bool alertsAnswered = screen != nullptr && screen->answersAlerts();
    int status = 0;
    std::string outcome;
    {
        engine::Player player(std::make_unique<engine::RealClock>());
        const auto* launcherTemplate =
            engine::Resources::Load<engine::TemplateAsset>("Launch/Launcher");
        engine::SceneObject* launcher =
            launcherTemplate != nullptr ? engine::Instantiate(*launcherTemplate) : nullptr;
        if (launcher == nullptr) {
            screen.reset();
            std::cerr << "stg-launcher: the launcher template Launch/Launcher is missing or "
                         "broken in "
                      << options.resources << "\n";
            return 1;
        }
        launcher->SetName("Launcher");
        if (auto* entry = launcher->GetComponent<StgBuiltinEntry>()) entry->SetSettings(settings);
        // The launcher says when the game's stage stands: the hand-off is done.
        bool handedOff = false;
        engine::Connection handOff;
        if (auto* base = launcher->GetComponentInChildren<StgBaseComponent>(true)) {
            handOff = base->OnStagecraftInited().Add(engine::Delegate<void()>::FromKey(
                engine::DelegateKey(&handedOff, "hand-off"), [&handedOff] { handedOff = true; }));
        }

        std::int64_t frame = 0;
        while (player.isRunning()) {
            const auto frameStart = std::chrono::steady_clock::now();
            if (screen) screen->HandleKeys(CurrentLaunchForm());
            player.Step();
            ++frame;
            if (screen) screen->Draw(CurrentLaunchForm());
            if (TerminalScreen::interrupted()) {
                outcome = "stg-launcher: interrupted";
                status = 1;
                break;
            }
            if (options.frames) {
                if (frame >= *options.frames) break;
            } else if (handedOff) {
                outcome = "stg-launcher: handed off to the game after " + std::to_string(frame) +
                          " frames";
                break;
            } else if (const StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
                       !alertsAnswered && hotfix != nullptr &&
                       IsHotfixFailure(hotfix->CurrentStatus())) {
                outcome = "stg-launcher: the hot update ended in " +
                          HotfixStatusName(hotfix->CurrentStatus());
                status = 1;
                break;
            }
            std::this_thread::sleep_until(frameStart + kFrameTime);
        }
        if (outcome.empty() && !player.isRunning()) {
            // The player stopped by itself: the alert's Quit (or the game) quit the application.
            outcome = "stg-launcher: quit before the hand-off";
            status = 1;
        }
        // The program's end is the application's quit, as on a device: the game's components see
        // it quitting while the player tears its scenes down.
        engine::Application::Quit();
        // The store belongs to the player: what is unsaved is written before it ends.
        engine::Prefs::Close();
    }
    screen.reset();  // the terminal back, before the outcome is written to it
    if (!outcome.empty()) std::cout << outcome << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const fs::path folder = ProgramFolder();
    options.data = folder / "data";
    options.resources = folder / "Resources";
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (flag == "--until-handoff") {
            options.frames.reset();
            continue;
        }
        if (i + 1 >= argc) return BadFlags(std::string(flag) + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--settings") {
            options.settings = value;
        } else if (flag == "--version-url") {
            options.versionUrl = value;
        } else if (flag == "--data") {
            options.data = value;
        } else if (flag == "--resources") {
            options.resources = value;
        } else if (flag == "--app-version") {
            options.appVersion = value;
        } else if (flag == "--frames") {
            std::int64_t frames = 0;
            const char* end = value.data() + value.size();
            const auto [ptr, error] = std::from_chars(value.data(), end, frames);
            if (value.empty() || error != std::errc() || ptr != end || frames <= 0) {
                return BadFlags("--frames expects a positive number: " + value);
            }
            options.frames = frames;
        } else if (flag == "--log-level") {
            const std::optional<engine::LogLevel> level = LevelNamed(value);
            if (!level) return BadFlags("--log-level expects info, warning or error: " + value);
            options.logLevel = *level;
        } else {
            return BadFlags("unknown flag " + std::string(flag));
        }
    }
    return Run(options);
}
