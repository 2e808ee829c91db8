#pragma once
// The running application as the engine describes it: version, platform, device language, play
// state, quitting, URL opening and the data folder.
//
// This is a headless program, so what a device would report is a setting here: each value has a
// setter, the launcher sets them from its flags, and tests set them directly. The values belong
// to the running Player (engine/core/detail/Environment.h): a new Player starts from the defaults
// (see docs/application.md), apart from what was set while no Player ran, which it takes over.
// The listeners of `quitting()` belong to their subscribers and are kept across Players.
//
// Reading and setting values is safe from any thread. `Quit()` and the `quitting()` event belong
// to the main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// The engine's platform ids.
enum class RuntimePlatform : std::int32_t {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
    WebGLPlayer = 17,
    WSAPlayerX86 = 18,
    WSAPlayerX64 = 19,
    WSAPlayerARM = 20,
    PS4 = 25,
    XboxOne = 27,
    tvOS = 31,
    Switch = 32,
    GameCoreXboxSeries = 36,
    GameCoreXboxOne = 37,
    PS5 = 38,
    EmbeddedLinuxArm64 = 39,
    EmbeddedLinuxArm32 = 40,
    EmbeddedLinuxX64 = 41,
    EmbeddedLinuxX86 = 42,
    LinuxServer = 43,
    WindowsServer = 44,
    OSXServer = 45,
    VisionOS = 50,
};

// The engine's device languages, with its numbers.
enum class SystemLanguage : std::int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
    Hindi = 43,
};

// The enumeration name ("ChineseSimplified"); a value outside the enumeration gives its number.
std::string SystemLanguageName(SystemLanguage language);

class Application {
public:
    Application() = delete;

    static std::string version();
    static void SetVersion(std::string version);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    // True on the phone platforms (iOS and Android).
    static bool isMobilePlatform();

    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);

    static bool isDebugBuild();
    static void SetIsDebugBuild(bool value);

    // True while the game runs (as opposed to being loaded in an editor).
    static bool isPlaying();
    static void SetIsPlaying(bool value);

    // Set by the first `Quit()` of this Player's run; never cleared.
    static bool isQuitting();

    static bool runInBackground();
    static void SetRunInBackground(bool value);

    // The folder for preferences and cache.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Nothing is opened in this headless program: the address is recorded (and readable through
    // `openedURLs()`), so that tests can see what the game would have shown the user.
    static void OpenURL(std::string url);
    static std::vector<std::string> openedURLs();

    // Sets `isQuitting` and raises `quitting()` (listener exceptions are logged, the others still
    // run). Only the first call does anything.
    static void Quit();
    // Raised by the first `Quit()` of each Player's run. The frame loop listens to stop and to tell
    // every live component; the preference store listens to save.
    static Listeners<void()>& quitting();
};

}  // namespace engine
