/*
 * Backs the array preferences: parses one stored Boolean and logs pieces that do not parse or
 * arrays refused for storing.
 */
#include "foundation/Prefs.h"

#include "engine/core/Log.h"

namespace LumoFramework {

namespace detail {

bool ParseArrBool(std::string_view text, bool& value) {
    value = false;
    // Lowercased so that the "True" and "False" written by AppendArrElement match.
    const std::string lower = StrUtil::ToLower(TrimNumberText(text));
    if (lower == "true") value = true;
    // "False" returns true with `value` false; "1" returns false, which makes ArrPrefs::Get log
    // the piece.
    return value || lower == "false";
}

void LogBadArrElement(std::string_view key, std::string_view piece) {
    engine::Log::Error("ArrPrefs \"" + std::string(key) + "\": the stored element \"" +
                       std::string(piece) + "\" is not of the element type; read as zero");
}

void LogUnstorableArrElement(std::string_view key) {
    engine::Log::Error("ArrPrefs \"" + std::string(key) +
                       "\": an element has no text form that reads back (a text holding '|', an "
                       "enumerator without a name, a lone empty text); nothing stored");
}

}  // namespace detail

}  // namespace LumoFramework
