#include "sdk/bridge/ZenkoTypeName.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace NeboZenkoSDK_Common::detail {

const std::string& DemangledNameOf(const std::type_info& type) {
    static std::mutex mutex;
    // Never destroyed: names may be asked for while static objects are torn down. The map's
    // nodes never move, so a name handed out stays valid as it grows.
    static auto* names = new std::unordered_map<std::type_index, std::string>();
    std::lock_guard lock(mutex);
    auto [it, added] = names->try_emplace(std::type_index(type));
    if (added) it->second = engine::detail::DemangledName(type.name());
    return it->second;
}

}  // namespace NeboZenkoSDK_Common::detail
