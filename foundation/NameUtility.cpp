/*
 * Checks and repairs binding names by their prefix. The Check functions all go through
 * CheckFirstName(), while the capitalising functions all end in ToUpperByIndex(), which cleans the
 * name with GetQualifiedName() before touching a character. Names are only returned as new
 * strings, and a name that can't be handled is logged.
 */
#include "foundation/NameUtility.h"

#include "foundation/Logger.h"

#include <string>

namespace LumoFramework {

namespace {

constexpr const char* kEmptyName = "名字是空的 无法判断 请检查";

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool NameUtility::CheckFirstName(std::string_view name, std::string_view otherName) {
    if (name.empty()) return false;
    // The prefix test comes first because substr() throws when its start lies past the end, as it
    // would for "u". The case of what follows isn't checked, so "u_Comtitle" passes.
    return name.starts_with(FirstName) && name.substr(FirstName.size()).starts_with(otherName);
}

bool NameUtility::CheckComponentName(std::string_view name) {
    return CheckFirstName(name, ComponentName);
}

bool NameUtility::CheckDataName(std::string_view name) {
    return CheckFirstName(name, DataName);
}

bool NameUtility::CheckEventName(std::string_view name) {
    return CheckFirstName(name, EventName);
}

bool NameUtility::CheckUIName(std::string_view name) {
    return CheckFirstName(name, UIName);
}

std::string NameUtility::GetQualifiedName(std::string_view name) {
    constexpr std::string_view kClone = "(Clone)";
    std::string withoutClone;
    withoutClone.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t found = name.find(kClone, at);
        // With no further match, found is npos and substr() clamps the huge count, so the rest of
        // the name is copied.
        withoutClone.append(name.substr(at, found - at));
        if (found == std::string_view::npos) break;
        at = found + kClone.size();
    }
    // Filtering must come second: it drops parentheses, so "Btn(Clone)" would otherwise end as
    // "BtnClone" rather than "Btn".
    std::string result;
    result.reserve(withoutClone.size());
    for (char c : withoutClone) {
        if (IsNameChar(c)) result += c;
    }
    return result;
}

std::string NameUtility::ToUpperByIndex(std::string_view name, uint32_t index) {
    if (name.empty()) {
        Logger::LogError(kEmptyName);
        return std::string(name);
    }
    std::string qualified = GetQualifiedName(name);
    // Tested against the cleaned length, which may be shorter than the name passed in.
    if (index >= qualified.size()) {
        Logger::LogError("替换后名称长度不符 {0} 长度:{1} < {2}", qualified, qualified.size(),
                         index);
        return qualified;
    }
    char& c = qualified[index];
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    } else if (!(c >= 'A' && c <= 'Z')) {
        c = 'A';
    }
    return qualified;
}

std::string NameUtility::ToFirstUpper(std::string_view name) {
    return ToUpperByIndex(name, 0);
}

std::string NameUtility::ChangeToBigName(std::string_view name, std::string_view otherName) {
    if (name.empty()) {
        Logger::LogError(kEmptyName);
        return std::string(name);
    }
    if (!CheckFirstName(name, otherName)) {
        Logger::LogError("当前命名 不符合 u_" + std::string(otherName) + " 规范 无法检查是否大写");
        return std::string(name);
    }
    // For "Data" the index is 2 + 4 = 6, so a bare "u_Data" of length 6 is logged and comes back
    // unchanged.
    return ToUpperByIndex(name, static_cast<uint32_t>(FirstName.size() + otherName.size()));
}

}  // namespace LumoFramework
