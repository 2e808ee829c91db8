/*
 * Prefers a type's registered name and otherwise cuts the enclosing scopes off its full C++ name.
 */
#include "foundation/TypeName.h"

#include <cstddef>
#include <string_view>

#include "engine/core/TypeInfo.h"
#include "foundation/RefPool.h"

namespace LumoFramework::detail {

std::string SimpleTypeName(const std::type_info& type) {
    if (const engine::TypeInfo* registered = engine::TypeInfo::Of(type)) return registered->name();
    const std::string full = TypeFullName(type);
    // The last "::" outside template arguments starts the simple name.
    std::size_t start = 0;
    // Counts open brackets: in "ns::Box<ns::Item>" only the first "::" is at depth 0, so start
    // becomes 4 and the result is "Box<ns::Item>".
    int depth = 0;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        const char c = full[i];
        if (c == '<' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (depth == 0 && c == ':' && full[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return full.substr(start);
}

}  // namespace LumoFramework::detail
