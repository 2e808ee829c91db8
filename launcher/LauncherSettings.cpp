/*
 * Turns JSON text into a checked set of launcher settings. Load reads the file and hands its text
 * to Parse, which starts from the defaults, overwrites the fields whose keys appear, and ends with
 * Validate over the whole set. The first broken rule ends the work: the caller gets no settings at
 * all, and the error text gains a prefix at each level on its way out.
 */
#include "launcher/LauncherSettings.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/assets/Files.h"
#include "engine/assets/Signature.h"
#include "launcher/BuiltinUtils.h"

namespace {

using Json = nlohmann::json;

// Names are compared exactly, so "mainland" is refused. The array order is also the order in which
// the error text lists them.
constexpr std::array<std::string_view, 3> kAreas = {"Global", "Mainland", "Overseas"};
constexpr std::array<std::string_view, 6> kPlatforms = {"Common",  "Android",     "iOS",
                                                        "Windows", "OpenHarmony", "WxMiniGame"};

// The length is counted in bytes and must match exactly. Space (0x20) passes and DEL (0x7F) does
// not. A byte such as 0xC3 fails whether char is signed (-61, below 0x20) or unsigned (195, above
// 0x7E).
bool IsPrintableAscii(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view value) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// Puts the separator before each name but the first, so {"a", "b"} gives "a, b".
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
    // The false turns off exceptions: malformed text comes back as a discarded value, which the
    // next test catches together with valid JSON that is an array or a bare value.
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "settings: the text is not one JSON object";
        return std::nullopt;
    }
    LauncherSettings settings;
    // Ties a JSON key to the member it fills, so a new text setting needs only a row in the table
    // below.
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
        // The number fields have two different types, so the member pointer is a variant and is
        // resolved when the value is stored.
        std::variant<int LauncherSettings::*, std::int64_t LauncherSettings::*> field;
        long long most;
    };
    // 1073741824 bytes (1 GiB), the ceiling for the byte settings.
    constexpr long long kMostBytes = 1LL << 30;
    const NumberKey numbers[] = {
        {"designWidth", &LauncherSettings::designWidth, 100000},
        {"designHeight", &LauncherSettings::designHeight, 100000},
        {"maxVersionFileBytes", &LauncherSettings::maxVersionFileBytes, kMostBytes},
        {"maxPackageVersionBytes", &LauncherSettings::maxPackageVersionBytes, kMostBytes},
        {"maxManifestBytes", &LauncherSettings::maxManifestBytes, kMostBytes},
        {"maxSignatureBytes", &LauncherSettings::maxSignatureBytes, kMostBytes},
        {"downloadStallSeconds", &LauncherSettings::downloadStallSeconds, 86400},
        {"downloadLowSpeedBytesPerSecond", &LauncherSettings::downloadLowSpeedBytesPerSecond,
         kMostBytes},
    };
    // nlohmann::json keeps object keys sorted, so with several bad entries the one reported is the
    // first by key, not by place in the file.
    for (const auto& item : document.items()) {
        // Named references rather than a structured binding: the lambdas below capture the key,
        // which clang before 16 refuses for bindings.
        const std::string& key = item.key();
        const Json& value = item.value();
        const auto textKey = std::find_if(std::begin(texts), std::end(texts),
                                          [&](const TextKey& t) { return key == t.key; });
        if (textKey != std::end(texts)) {
            // Tested before get, which would throw on another type. The message names the key and
            // leaves out the value.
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
            // The type test comes first, so get runs only on integers; 30.0 and "30" are refused
            // here. An unsigned value too big for long long, such as 18446744073709551615,
            // converts to -1 and fails the lower bound.
            if (!value.is_number_integer() || value.get<long long>() < 1 ||
                value.get<long long>() > number->most) {
                error = "settings: \"" + key + "\" must be a whole number from 1 to " +
                        std::to_string(number->most);
                return std::nullopt;
            }
            const long long given = value.get<long long>();
            std::visit(
                [&settings, given](auto field) {
                    using Field = std::remove_reference_t<decltype(settings.*field)>;
                    // The cast cannot lose digits: the int fields are capped at 100000 by their
                    // rows in the table.
                    settings.*field = static_cast<Field>(given);
                },
                number->field);
            continue;
        }
        error = "settings: unknown key \"" + key + "\"";
        return std::nullopt;
    }
    // Runs after the loop because it judges the complete set, including fields that kept their
    // defaults.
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
    // Puts the file name in front of Parse's message, for example: "settings.json": settings:
    // unknown key "foo".
    if (!settings) error = "\"" + file.string() + "\": " + error;
    return settings;
}

// Also works on a set filled in without Parse, which is why the positive limits are tested again
// here. The upper limits exist only in Parse's table. Checks run in a fixed order and the first
// failure is returned, without the "settings: " prefix that Parse adds.
std::optional<std::string> LauncherSettings::Validate() const {
    if (!BuiltinUtils::IsHttpAddress(debugVersionUrl))
        return "\"debugVersionUrl\" must be an http or https address";
    if (!BuiltinUtils::IsHttpAddress(releaseVersionUrl)) {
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
    // The six limits share one message, so it does not tell which of them is below 1.
    for (const std::int64_t limit :
         {maxVersionFileBytes, maxPackageVersionBytes, maxManifestBytes, maxSignatureBytes,
          downloadStallSeconds, downloadLowSpeedBytesPerSecond}) {
        if (limit < 1) return "the byte and stall limits must be positive";
    }
    return std::nullopt;
}
