/*
 * Keeps the application's settings in a State that belongs to the current Player's environment,
 * and reads or changes them through Locked, which finds that State and holds its mutex for the
 * length of one small lambda. Getters hand out copies, so a caller keeps no link to the shared
 * values. The quitting event lives apart from State, and Quit joins the two: it sets the flag
 * under the lock, then notifies listeners without it.
 */
#include "engine/core/Application.h"

#include <array>
#include <mutex>
#include <utility>

#include "engine/core/detail/Environment.h"

namespace engine {

namespace {

// Indexed by the numeric SystemLanguage value, so the order must follow the enum: 42 is Unknown
// and 43 is Hindi, after the two Chinese variants.
constexpr std::array<std::string_view, 44> kLanguageNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
    "Hindi",
};

// The application as one Player's environment holds it (detail/Environment.h).
struct State {
    std::mutex mutex;
    std::string version = "1.0.0";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    SystemLanguage language = SystemLanguage::Unknown;
    bool isDebugBuild = false;
    bool isPlaying = true;
    bool isQuitting = false;
    bool runInBackground = false;
    std::string persistentDataPath;
    std::vector<std::string> openedURLs;
};

// Plain auto as the return type drops references, so callers get a value and not a reference into
// State. The mutex is not recursive: f must not call back into an Application accessor. The
// shared_ptr is declared before the lock, so the mutex is released before this hold on the State
// is dropped.
template <class F>
auto Locked(F&& f) {
    const std::shared_ptr<State> state = detail::CurrentPart<State>();
    std::lock_guard lock(state->mutex);
    return f(*state);
}

}  // namespace

std::string SystemLanguageName(SystemLanguage language) {
    const auto index = static_cast<std::int32_t>(language);
    // The range is checked while the index is still signed: -1 gives "-1" and 44 gives "44", while
    // 43 is the last value with a name.
    if (index < 0 || index >= static_cast<std::int32_t>(kLanguageNames.size())) {
        return std::to_string(index);
    }
    return std::string(kLanguageNames[static_cast<std::size_t>(index)]);
}

std::string Application::version() {
    return Locked([](State& s) { return s.version; });
}
void Application::SetVersion(std::string version) {
    Locked([&](State& s) { s.version = std::move(version); });
}

RuntimePlatform Application::platform() {
    return Locked([](State& s) { return s.platform; });
}
void Application::SetPlatform(RuntimePlatform platform) {
    Locked([&](State& s) { s.platform = platform; });
}
bool Application::isMobilePlatform() {
    // One read serves both comparisons, so a SetPlatform on another thread cannot fall between
    // them.
    const RuntimePlatform p = platform();
    return p == RuntimePlatform::IPhonePlayer || p == RuntimePlatform::Android;
}

SystemLanguage Application::systemLanguage() {
    return Locked([](State& s) { return s.language; });
}
void Application::SetSystemLanguage(SystemLanguage language) {
    Locked([&](State& s) { s.language = language; });
}

bool Application::isDebugBuild() {
    return Locked([](State& s) { return s.isDebugBuild; });
}
void Application::SetIsDebugBuild(bool value) {
    Locked([&](State& s) { s.isDebugBuild = value; });
}

bool Application::isPlaying() {
    return Locked([](State& s) { return s.isPlaying; });
}
void Application::SetIsPlaying(bool value) {
    Locked([&](State& s) { s.isPlaying = value; });
}

bool Application::isQuitting() {
    return Locked([](State& s) { return s.isQuitting; });
}

bool Application::runInBackground() {
    return Locked([](State& s) { return s.runInBackground; });
}
void Application::SetRunInBackground(bool value) {
    Locked([&](State& s) { s.runInBackground = value; });
}

std::string Application::persistentDataPath() {
    return Locked([](State& s) { return s.persistentDataPath; });
}
void Application::SetPersistentDataPath(std::string path) {
    Locked([&](State& s) { s.persistentDataPath = std::move(path); });
}

void Application::OpenURL(std::string url) {
    Locked([&](State& s) { s.openedURLs.push_back(std::move(url)); });
}
std::vector<std::string> Application::openedURLs() {
    return Locked([](State& s) { return s.openedURLs; });
}

namespace {
// Held outside State so that subscriptions outlast a Player; as a function-local static it is
// built on first use.
Event<void()>& QuittingEvent() {
    static Event<void()> event;
    return event;
}
}  // namespace

Listeners<void()>& Application::quitting() {
    return QuittingEvent();
}

void Application::Quit() {
    // exchange returns the old flag: false on the first call, which makes first true, and true on
    // later calls, which then leave. Test and set share one lock, so of several callers just one
    // raises the event. The lock is released before the listeners run, so they can read
    // Application values.
    const bool first = Locked([](State& s) { return !std::exchange(s.isQuitting, true); });
    if (!first) return;
    // Every listener gets its notification even if an earlier one fails.
    QuittingEvent().RaiseCatching(nullptr);
}

}  // namespace engine
