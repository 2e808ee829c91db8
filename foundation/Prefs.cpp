#include "foundation/Prefs.h"

#include "engine/core/Log.h"

namespace LumoFramework {

const IntAccessor IntAccessor::Inst;
const FloatAccessor FloatAccessor::Inst;
const StrAccessor StrAccessor::Inst;

bool IntAccessor::HasKey(std::string_view key) const {
    return engine::Prefs::HasKey(key);
}
int32_t IntAccessor::Get(std::string_view key) const {
    return engine::Prefs::GetInt(key);
}
void IntAccessor::Set(std::string_view key, const int32_t& value) const {
    engine::Prefs::SetInt(key, value);
}

bool FloatAccessor::HasKey(std::string_view key) const {
    return engine::Prefs::HasKey(key);
}
float FloatAccessor::Get(std::string_view key) const {
    return engine::Prefs::GetFloat(key);
}
void FloatAccessor::Set(std::string_view key, const float& value) const {
    engine::Prefs::SetFloat(key, value);
}

bool StrAccessor::HasKey(std::string_view key) const {
    return engine::Prefs::HasKey(key);
}
std::string StrAccessor::Get(std::string_view key) const {
    return engine::Prefs::GetString(key);
}
void StrAccessor::Set(std::string_view key, const std::string& value) const {
    engine::Prefs::SetString(key, value);
}

namespace detail {

bool ParseArrBool(std::string_view text, bool& value) {
    value = false;
    text = TrimNumberText(text);
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "true") value = true;
    return value || lower == "false";
}

void LogBadArrElement(std::string_view key, std::string_view piece) {
    engine::Log::Error("ArrPrefs \"" + std::string(key) + "\": the stored element \"" +
                       std::string(piece) + "\" is not of the element type; read as zero");
}

void LogUnstorableArrElement(std::string_view key) {
    engine::Log::Error("ArrPrefs \"" + std::string(key) +
                       "\": an element has no text form that reads back (a text holding '|', an "
                       "enumerator without a name); nothing stored");
}

}  // namespace detail

}  // namespace LumoFramework
