/*
 * Answers the query with a linear scan of the whole type registry on every call, keeping nothing
 * between calls.
 */
#include "foundation/TypeExtensions.h"

namespace LumoFramework {

std::vector<const engine::TypeInfo*> AppDomainExt::GetTypesByInterface(
    const engine::TypeInfo& interfaceType) {
    std::vector<const engine::TypeInfo*> types;
    for (const engine::TypeInfo* type : engine::TypeInfo::All()) {
        if (type->IsSubclassOf(interfaceType)) types.push_back(type);
    }
    return types;
}

}  // namespace LumoFramework
