/*
 * Builds the message of a failed typed lookup from the two classes and keeps the entry's name
 * separately for entryName().
 */
#include "ui/binding/UIBindTypeMismatch.h"

#include "foundation/TypeName.h"

namespace LumoBind {

namespace {
std::string MismatchText(std::string_view name, const std::type_info& found,
                         const std::type_info& wanted) {
    using LumoFramework::detail::SimpleTypeName;
    std::string text(name);
    text += ": the entry is a ";
    text += SimpleTypeName(found);
    text += ", not a ";
    text += SimpleTypeName(wanted);
    return text;
}
}  // namespace

// The base class is constructed before m_name, so the message is built from the parameter, not the
// member.
UIBindTypeMismatch::UIBindTypeMismatch(std::string_view name, const std::type_info& found,
                                       const std::type_info& wanted)
    : std::logic_error(MismatchText(name, found, wanted)), m_name(name) {}

}  // namespace LumoBind
