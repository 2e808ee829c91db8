#pragma once
// The preference store: typed key-value pairs kept in one file under the data folder.
//
// - `Open(folder)` reads "prefs.json" from the folder. A missing file is an empty store; a file
//   that cannot be read or parsed is logged, renamed aside ("prefs.json.corrupt", then
//   ".corrupt.1", ...) and the store starts empty. Until a folder is open the store lives in
//   memory only.
// - Values are int32, float or string; a key holds one type, and reading it as another type
//   gives the default (a key set with `SetInt` reads as the default through `GetString`).
// - Changes stay in memory until `Save()`, until the application quits (the store saves on
//   `Application::quitting()`), or until another folder is opened or the store is closed.
//   See docs/prefs.md.
// - `Save()` replaces the file atomically: a temporary file in the same folder is written and
//   flushed to disk, renamed over the old file, and the folder is flushed. A crash at any point
//   leaves the old or the new file, never a torn one.
//
// The store belongs to the running Player, as Application's values do (Application.h): a new
// Player starts with an empty store and no folder open, and a Player that ends drops what it did
// not save, as a program that ends without quitting would.
//
// Meant for the main thread; every call takes one lock, so a call from another thread is safe,
// except `Open`, which subscribes to the main thread's quitting event.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    Prefs() = delete;

    static constexpr std::string_view kFileName = "prefs.json";

    // Saves unsaved changes of a store opened before, then loads the file of `folder` (created
    // when missing). False, with a logged error, when the folder cannot be created: the store
    // is then empty and in memory only.
    static bool Open(const std::filesystem::path& folder);
    // Saves unsaved changes and forgets the folder; the values stay in memory.
    static void Close();
    // The open folder; empty when none.
    static std::filesystem::path folder();

    static bool HasKey(std::string_view key);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    // Keys and texts must be valid UTF-8 (the file is JSON); anything else is refused with a
    // logged error and nothing is stored.
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the file if anything changed since the last save. True when the file holds the
    // current values (also when nothing needed writing); false with a logged error otherwise,
    // and the changes stay pending. Without an open folder there is nowhere to save: false.
    static bool Save();
    // True when there are changes that `Save()` has not written yet.
    static bool IsDirty();
};

namespace detail {
// Points of `Prefs::Save()` at which a test can stop the process, to show what a crash leaves.
enum class PrefsSaveStep {
    TempPartlyWritten,  // half of the new contents are in the temporary file
    TempWritten,        // the temporary file is complete and flushed, not yet renamed
    Renamed,            // the new file is in place, the folder not yet flushed
};
using PrefsSaveHook = void (*)(PrefsSaveStep);
// Called at each step of every save; null for none. For tests.
void SetPrefsSaveHookForTests(PrefsSaveHook hook);
}  // namespace detail

}  // namespace engine
