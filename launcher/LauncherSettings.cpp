#include "launcher/LauncherSettings.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "engine/assets/Files.h"
#include "engine/assets/Signature.h"

namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 3> kAreas = {"Global", "Mainland", "Overseas"};
constexpr std::array<std::string_view, 6> kPlatforms = {"Common",  "Android",     "iOS",
                                                        "Windows", "OpenHarmony", "WxMiniGame"};

bool IsHttpAddress(std::string_view url) {
    for (const std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://")}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    }
    return false;
}

bool IsPrintableAscii(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view value) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

template <std::size_t N>
std::string Joined(const std::array<std::string_view, N>& names) {
    std::string out;
    for (const std::string_view name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace

std::optional<LauncherSettings> LauncherSettings::Parse(std::string_view text, std::string& error) {
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "settings: the text is not one JSON object";
        return std::nullopt;
    }
    LauncherSettings settings;
    struct TextKey {
        const char* key;
        std::string LauncherSettings::*field;
    };
    const TextKey texts[] = {
        {"debugVersionUrl", &LauncherSettings::debugVersionUrl},
        {"releaseVersionUrl", &LauncherSettings::releaseVersionUrl},
        {"keySeed", &LauncherSettings::keySeed},
        {"ivSeed", &LauncherSettings::ivSeed},
        {"manifestKey", &LauncherSettings::manifestKey},
        {"manifestPublicKey", &LauncherSettings::manifestPublicKey},
        {"sdkArea", &LauncherSettings::sdkArea},
        {"sdkPlatform", &LauncherSettings::sdkPlatform},
    };
    struct NumberKey {
        const char* key;
        int LauncherSettings::*field;
    };
    const NumberKey numbers[] = {
        {"designWidth", &LauncherSettings::designWidth},
        {"designHeight", &LauncherSettings::designHeight},
    };
    for (const auto& item : document.items()) {
        // Named references rather than a structured binding: the lambdas below capture the key,
        // which clang before 16 refuses for bindings.
        const std::string& key = item.key();
        const Json& value = item.value();
        const auto textKey = std::find_if(std::begin(texts), std::end(texts),
                                          [&](const TextKey& t) { return key == t.key; });
        if (textKey != std::end(texts)) {
            if (!value.is_string()) {
                error = "settings: \"" + key + "\" must be a string";
                return std::nullopt;
            }
            settings.*(textKey->field) = value.get<std::string>();
            continue;
        }
        const auto number = std::find_if(std::begin(numbers), std::end(numbers),
                                         [&](const NumberKey& n) { return key == n.key; });
        if (number != std::end(numbers)) {
            if (!value.is_number_integer() || value.get<long long>() < 1 ||
                value.get<long long>() > 100000) {
                error = "settings: \"" + key + "\" must be a whole number from 1 to 100000";
                return std::nullopt;
            }
            settings.*(number->field) = value.get<int>();
            continue;
        }
        error = "settings: unknown key \"" + key + "\"";
        return std::nullopt;
    }
    if (std::optional<std::string> broken = settings.Validate()) {
        error = "settings: " + *broken;
        return std::nullopt;
    }
    return settings;
}

std::optional<LauncherSettings> LauncherSettings::Load(const std::filesystem::path& file,
                                                       std::string& error) {
    const std::optional<std::string> text = engine::ReadFileBytes(file);
    if (!text) {
        error = "settings: cannot read \"" + file.string() + "\"";
        return std::nullopt;
    }
    std::optional<LauncherSettings> settings = Parse(*text, error);
    if (!settings) error = "\"" + file.string() + "\": " + error;
    return settings;
}

std::optional<std::string> LauncherSettings::Validate() const {
    if (!IsHttpAddress(debugVersionUrl))
        return "\"debugVersionUrl\" must be an http or https address";
    if (!IsHttpAddress(releaseVersionUrl)) {
        return "\"releaseVersionUrl\" must be an http or https address";
    }
    // The rules name lengths only: the values are secrets.
    if (!IsPrintableAscii(keySeed, 24)) return "\"keySeed\" must be 24 printable ASCII characters";
    if (!IsPrintableAscii(ivSeed, 8)) return "\"ivSeed\" must be 8 printable ASCII characters";
    if (!IsPrintableAscii(manifestKey, 3)) {
        return "\"manifestKey\" must be 3 printable ASCII characters";
    }
    if (!engine::IsPublicKeyText(manifestPublicKey)) {
        return "\"manifestPublicKey\" must be 64 hexadecimal digits";
    }
    if (!IsOneOf(kAreas, sdkArea)) return "\"sdkArea\" must be one of " + Joined(kAreas);
    if (!IsOneOf(kPlatforms, sdkPlatform)) {
        return "\"sdkPlatform\" must be one of " + Joined(kPlatforms);
    }
    if (designWidth < 1 || designHeight < 1) return "the design size must be positive";
    return std::nullopt;
}
