/*
 * Gives Asset its destructor and registers it under Object.
 */
#include "engine/templates/Asset.h"

#include "engine/core/TypeInfo.h"

namespace engine {

Asset::~Asset() = default;

STG_REGISTER_TYPE(engine::Asset, engine::Object, "engine.Asset");

}  // namespace engine
