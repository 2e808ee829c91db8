/*
 * Resolves a singleton's display name and writes its log lines outside the templates, so that the
 * header's Instance() and Awake() need neither the log nor the type registry.
 */
#include "sdk/bridge/MonoSingleton.h"

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace NeboZenkoSDK_Common::detail {

std::string SingletonTypeName(const std::type_info& type) {
    if (const engine::TypeInfo* info = engine::TypeInfo::Of(type)) return info->name();
    const std::string full = engine::detail::DemangledName(type.name());
    // The last "::" outside template arguments starts the simple name.
    const std::size_t arguments = full.find('<');
    // Without a "<" the limit is npos and the whole name is searched. With one, "a::B<c::D>" is
    // searched back from the "<", so the "::" inside the argument is ignored and "B<c::D>"
    // results.
    const std::size_t scope = full.rfind("::", arguments);
    return scope == std::string::npos ? full : full.substr(scope + 2);
}

void LogSingletonNotPlaced(std::string_view typeName) {
    engine::Log::Warning("对象实例：" + std::string(typeName) + " 未放置到场景中");
}

void LogSingletonNotCreatable(std::string_view typeName) {
    engine::Log::Error("[Singleton] " + std::string(typeName) +
                       " cannot be created: the class is abstract or has no default constructor");
}

void LogSingletonDuplicate(std::string_view typeName, std::string_view ownerName) {
    engine::Log::Error("[Singleton] " + std::string(typeName) +
                       " should never be more than 1 in scene!Owner is “" + std::string(ownerName) +
                       "”.");
}

}  // namespace NeboZenkoSDK_Common::detail
