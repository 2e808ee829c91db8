#pragma once
// The binding-name rules of the UI templates: "u_" followed by Com, Data, Event or UI and an
// upper-case letter ("u_ComTitle").

#include <cstdint>
#include <string>
#include <string_view>

namespace LumoFramework {

class NameUtility {
public:
    NameUtility() = delete;

    static constexpr std::string_view FirstName = "u_";
    static constexpr std::string_view ComponentName = "Com";
    static constexpr std::string_view DataName = "Data";
    static constexpr std::string_view EventName = "Event";
    static constexpr std::string_view UIName = "UI";
    // The characters GetQualifiedName removes.
    static constexpr std::string_view NameRegex = "[^a-z0-9A-Z_]";

    // Not empty and begins with "u_" + otherName.
    static bool CheckFirstName(std::string_view name, std::string_view otherName);
    static bool CheckComponentName(std::string_view name);
    static bool CheckDataName(std::string_view name);
    static bool CheckEventName(std::string_view name);
    static bool CheckUIName(std::string_view name);

    // Every "(Clone)" removed, then every character outside a-z, 0-9, A-Z and '_'.
    static std::string GetQualifiedName(std::string_view name);

    // The qualified name with the character at `index` made an ASCII capital (a digit or '_'
    // becomes 'A'); an empty name or an index past the end is logged and changes nothing.
    static std::string ToUpperByIndex(std::string_view name, uint32_t index);
    static std::string ToFirstUpper(std::string_view name);

    // The first character after "u_" + otherName made a capital ("u_Comtitle" -> "u_ComTitle");
    // a name without that prefix is logged and returned unchanged.
    static std::string ChangeToBigName(std::string_view name, std::string_view otherName);
};

}  // namespace LumoFramework
