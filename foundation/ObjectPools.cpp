/*
 * Reports an empty handle given back to a pool; the calling template then returns, pool unchanged.
 */
#include "foundation/ObjectPools.h"

#include "engine/core/Log.h"

#include <string>

namespace LumoFramework::detail {

void LogNullPut(std::string_view poolName) {
    engine::Log::Error(std::string(poolName) + ": nothing to hand back (empty handle), ignored");
}

}  // namespace LumoFramework::detail
