/*
 * Keeps typed settings in a map in memory and stores them as one JSON file in the opened folder.
 * Open reads the file into the map, the getters and setters work on the map alone, and changes set
 * a dirty flag that SaveLocked clears after a successful write. The store belongs to the running
 * Player's environment, and each operation holds its mutex while using it. A file that cannot be
 * used is moved aside, or else saving is blocked, so that it is not overwritten. Unsaved changes
 * are also written when the application quits.
 */
#include "engine/core/Prefs.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StoredFile.h"
#include "engine/core/detail/Environment.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Value = std::variant<std::int32_t, float, std::string>;

constexpr int kFormatVersion = 1;
constexpr std::string_view kCorruptSuffix = ".corrupt";

// The store as one Player's environment holds it (detail/Environment.h).
struct State {
    std::mutex mutex;
    fs::path folder;  // empty: in memory only
    // The std::less<> comparison lets find take a string_view without building a string for the
    // lookup.
    std::map<std::string, Value, std::less<>> values;
    // True while the map may differ from the file. A failed save leaves it set, so the next save
    // tries again.
    bool dirty = false;
    // The file on disk could not be read and could not be moved aside either: saving would
    // destroy it, so the store refuses to save into this folder.
    bool saveBlocked = false;
};

// The running Player's store, held for as long as the caller uses it.
std::shared_ptr<State> TheState() {
    return detail::CurrentPart<State>();
}

// Shared by the whole process, unlike State. It is atomic because it may be set on one thread
// while another saves.
std::atomic<detail::PrefsSaveHook> g_saveHook{nullptr};

void RunHook(detail::PrefsSaveStep step) {
    // Loaded once into a local, so that clearing the hook between the test and the call cannot
    // lead to a call through null.
    if (auto hook = g_saveHook.load()) hook(step);
}

// UTF-8 as JSON requires it: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the character's last byte. For a text that ends after E2 82,
        // it is 0 + 2 with a size of 2, so the cut-off character is refused before anything is
        // read past the end.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each following byte adds six bits. E2 82 AC starts with 0x2, becomes 0x82 and then
            // 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes
        // must reach. ED A0 80 gives 0xD800, a surrogate, and F5 80 80 80 gives 0x140000, above
        // the last code point.
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// --- the file format -------------------------------------------------------------------------
// {"format": 1, "values": {"<key>": {"int": 3} | {"float": 0.5} | {"string": "text"}}}
// Floats that JSON cannot hold are written as the texts "NaN", "Infinity" and "-Infinity".

Json FloatToJson(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return f;
}

std::optional<float> FloatFromJson(const Json& j) {
    // Whole numbers count as well, so {"float": 3} reads as 3.0. Null, booleans and other texts
    // give no value.
    if (j.is_number()) return j.get<float>();
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

// Each value is stored with its type's name, since a bare 3 in JSON would not tell an int from a
// float.
std::string Serialize(const std::map<std::string, Value, std::less<>>& values) {
    // Made an object explicitly: an empty store must give "values": {}, as a default Json would be
    // null and Parse would refuse it.
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            // The double braces make an object with one member, {"int": 3}, and not an array of
            // two elements.
            entries[key] = {{"int", *i}};
        } else if (const auto* f = std::get_if<float>(&value)) {
            entries[key] = {{"float", FloatToJson(*f)}};
        } else {
            entries[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    Json doc = {{"format", kFormatVersion}, {"values", std::move(entries)}};
    return doc.dump(2) + "\n";
}

// The values of a file's text, or the reason it is not a preference file.
std::variant<std::map<std::string, Value, std::less<>>, std::string> Parse(
    const std::string& text) {
    // With exceptions off, text that cannot be parsed, an empty file included, comes back as a
    // discarded value.
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::string("not valid JSON");
    if (!doc.is_object() || !doc.contains("format") || !doc.contains("values")) {
        return std::string("not a preference file");
    }
    if (doc.at("format") != kFormatVersion) return std::string("unsupported format");
    const Json& entries = doc.at("values");
    if (!entries.is_object()) return std::string("values are not an object");

    std::map<std::string, Value, std::less<>> values;
    for (const auto& [key, entry] : entries.items()) {
        const std::string bad = "bad value for key \"" + key + "\"";
        if (!entry.is_object() || entry.size() != 1) return bad;
        const auto only = entry.begin();
        const std::string& type = only.key();
        const Json& v = only.value();
        if (type == "int") {
            if (!v.is_number_integer()) return bad;
            const auto n = v.get<std::int64_t>();
            // An unsigned number too big for int64 turns negative in the conversion:
            // 18446744073709551615 becomes -1, which lies within the int32 range. The last test
            // catches that case.
            if (n < INT32_MIN || n > INT32_MAX || (v.is_number_unsigned() && n < 0)) return bad;
            values[key] = static_cast<std::int32_t>(n);
        } else if (type == "float") {
            const auto f = FloatFromJson(v);
            if (!f) return bad;
            values[key] = *f;
        } else if (type == "string") {
            if (!v.is_string()) return bad;
            values[key] = v.get<std::string>();
        } else {
            return bad;
        }
    }
    return values;
}

// --- files ----------------------------------------------------------------------------------

// Far above what a store of settings holds; a file beyond it is not read into memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;

enum class ReadResult { Ok, Missing, Failed };

// Regular files only: a link, a FIFO or a device in place of the file is not opened.
ReadResult ReadWholeFile(const fs::path& path, std::string& out, std::string& error) {
    StoredFileRead read = ReadStoredFile(path, kMaxFileBytes);
    switch (read.status) {
        case StoredFileRead::Status::Ok: out = std::move(read.bytes); return ReadResult::Ok;
        case StoredFileRead::Status::Missing: return ReadResult::Missing;
        case StoredFileRead::Status::Failed: break;
    }
    // Only a failure fills `error`. A missing file is an ordinary result, which Open treats as an
    // empty store.
    error = std::move(read.error);
    return ReadResult::Failed;
}

// Replaces `target` with `contents` so that a crash leaves the old or the new file. Returns an
// empty text on success, the reason otherwise.
std::string WriteAtomically(const fs::path& target, const std::string& contents) {
    return WriteStoredFile(target, contents, [](StoredFileStep step) {
        // Passes the writer's progress on to the test hook, so a test can act in the middle of a
        // save. With no hook set, these calls do nothing.
        switch (step) {
            case StoredFileStep::PartlyWritten:
                RunHook(detail::PrefsSaveStep::TempPartlyWritten);
                break;
            case StoredFileStep::Written: RunHook(detail::PrefsSaveStep::TempWritten); break;
            case StoredFileStep::Renamed: RunHook(detail::PrefsSaveStep::Renamed); break;
        }
    });
}

// Moves an unusable file out of the way; the new name, or none when it could not be moved.
std::optional<fs::path> KeepAside(const fs::path& file) {
    for (int n = 0; n < 1000; ++n) {
        fs::path aside = file;
        aside += kCorruptSuffix;
        if (n > 0) aside += "." + std::to_string(n);
        std::error_code ec;
        // Needed because rename would replace an existing file, and with it an earlier copy kept
        // aside. A name whose state cannot be determined is passed over too.
        if (fs::exists(aside, ec) || ec) continue;
        if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
        // A failed rename ends the search at once; only names already in use lead on to the next
        // number.
        return std::nullopt;
    }
    return std::nullopt;
}

// --- store operations (the caller holds the lock) --------------------------------------------

bool SaveLocked(State& s) {
    if (s.folder.empty()) {
        Log::Error("Prefs: no folder is open; the preferences are kept in memory only");
        return false;
    }
    if (!s.dirty) return true;
    const fs::path target = s.folder / Prefs::kFileName;
    if (s.saveBlocked) {
        Log::Error("Prefs: not saving, so as not to overwrite the unreadable " + target.string());
        return false;
    }
    const std::string reason = WriteAtomically(target, Serialize(s.values));
    if (!reason.empty()) {
        Log::Error("Prefs: save failed, " + reason);
        return false;
    }
    s.dirty = false;
    return true;
}

void SaveOnQuit() {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    // Tested here first, so that quitting with a store held only in memory does not log an error.
    if (!s.folder.empty() && s.dirty) SaveLocked(s);
}

template <class T>
T GetTyped(std::string_view key, T defaultValue) {
    // Declared before the lock, so it is destroyed after it: the mutex is released before the
    // State that contains it can go away.
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    const auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    // The stored type must match exactly, with no conversion. A key set to the int 3 gives
    // GetFloat its default, not 3.0.
    if (const auto* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

// The one way for the setters into the map. An existing value is replaced even if it has another
// type, and the store becomes dirty even if the new value equals the old one.
void SetValue(std::string_view key, Value value) {
    if (!IsValidUtf8(key)) {
        Log::Error("Prefs: a key that is not valid UTF-8 was refused");
        return;
    }
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    s.dirty = true;
}

}  // namespace

// Switches the store to another folder. An unusable file is logged but still gives true, with an
// empty store; false means that the folder could not be created, and the store then stays in
// memory only.
bool Prefs::Open(const fs::path& folder) {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    {
        std::lock_guard lock(s.mutex);
        // Must come before the clearing below, as the save still needs the old folder and its
        // values.
        if (!s.folder.empty() && s.dirty && !SaveLocked(s)) {
            Log::Error("Prefs: unsaved preferences of " + s.folder.string() + " are lost");
        }
        s.folder.clear();
        // Nothing is carried over: what the store held before does not mix with the values read
        // from the new folder.
        s.values.clear();
        s.dirty = false;
        s.saveBlocked = false;

        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            Log::Error("Prefs: cannot create the folder " + folder.string() + ": " + ec.message());
            return false;
        }
        const fs::path file = folder / Prefs::kFileName;
        // Left by a save that was interrupted; the file itself is whole.
        RemoveStoredFileLeftovers(file);

        std::string text;
        std::string problem;
        switch (ReadWholeFile(file, text, problem)) {
            case ReadResult::Missing: break;
            case ReadResult::Failed:
                // The prefix also keeps `problem` from being empty whatever the reader reported,
                // and a text in `problem` is what sets the file aside below.
                problem = "cannot read " + file.string() + ": " + problem;
                break;
            case ReadResult::Ok: {
                auto parsed = Parse(text);
                if (auto* values = std::get_if<0>(&parsed)) {
                    s.values = std::move(*values);
                } else {
                    problem = file.string() + " is corrupt (" + std::get<1>(parsed) + ")";
                }
                break;
            }
        }
        if (!problem.empty()) {
            if (auto aside = KeepAside(file)) {
                Log::Error("Prefs: " + problem + "; it is kept as " + aside->string() +
                           " and the preferences start empty");
            } else {
                s.saveBlocked = true;
                Log::Error("Prefs: " + problem +
                           "; it cannot be moved aside, so the preferences start empty and will "
                           "not be saved over it");
            }
        }
        // Set only at the end, so an early return leaves no folder open and saving refused.
        s.folder = folder;
    }
    // Keyed, so that opening again does not subscribe twice.
    Application::quitting().Add(Delegate<void()>::FromKey("Prefs.SaveOnQuit", SaveOnQuit));
    return true;
}

// Ends saving to the folder but keeps the values in memory, where they can still be read. If the
// last save fails, the error is logged and the folder is closed all the same.
void Prefs::Close() {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    if (s.folder.empty()) return;
    if (s.dirty) SaveLocked(s);
    s.folder.clear();
    s.saveBlocked = false;
}

fs::path Prefs::folder() {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    // Returns a copy made under the lock, so the caller's path does not change with a later Open
    // or Close.
    return s.folder;
}

bool Prefs::HasKey(std::string_view key) {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    // Asks about the key whatever its type, so a getter of another type can still return its
    // default when this is true.
    return s.values.find(key) != s.values.end();
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return GetTyped<std::int32_t>(key, defaultValue);
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    return GetTyped<float>(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    // The default is copied into a string because GetTyped looks for the stored type, and the
    // result must outlive the lock.
    return GetTyped<std::string>(key, std::string(defaultValue));
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
    SetValue(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    SetValue(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    // The text is checked here because SetValue checks only the key. The message names the key
    // only if that is valid UTF-8 itself.
    if (!IsValidUtf8(value)) {
        Log::Error("Prefs: a text that is not valid UTF-8 was refused for the key " +
                   std::string(IsValidUtf8(key) ? key : "(not UTF-8)"));
        return;
    }
    SetValue(key, std::string(value));
}

void Prefs::DeleteKey(std::string_view key) {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    const auto it = s.values.find(key);
    // Deleting a key that is not there leaves the store clean, so it causes no needless write.
    // DeleteAll does the same for an empty store.
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Prefs::DeleteAll() {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    if (s.values.empty()) return;
    s.values.clear();
    s.dirty = true;
}

bool Prefs::Save() {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    return SaveLocked(s);
}

bool Prefs::IsDirty() {
    const std::shared_ptr<State> held = TheState();
    State& s = *held;
    std::lock_guard lock(s.mutex);
    return s.dirty;
}

void detail::SetPrefsSaveHookForTests(PrefsSaveHook hook) {
    // A null hook switches the calls off again.
    g_saveHook.store(hook);
}

}  // namespace engine
