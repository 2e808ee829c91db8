/*
 * Reads a sprite's size from a small JSON document, checking shape and range before it builds the
 * object, so that malformed input ends in one logged error and a null result.
 */
#include "engine/templates/Sprite.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace engine {

std::unique_ptr<Sprite> Sprite::FromBytes(std::string_view bytes, std::string name,
                                          std::string_view source) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object, so size stays
    // null.
    const auto document = nlohmann::ordered_json::parse(bytes, nullptr, false);
    const nlohmann::ordered_json* size = nullptr;
    if (document.is_object() && document.size() == 1 && document.contains("size")) {
        size = &document["size"];
    }
    // The order matters: get<double> throws on a non-number, and the range is tested as double
    // because converting 1e39 to float would be undefined.
    const bool valid = size != nullptr && size->is_array() && size->size() == 2 &&
                       (*size)[0].is_number() && (*size)[1].is_number() &&
                       (*size)[0].get<double>() >= 0.0 && (*size)[1].get<double>() >= 0.0 &&
                       (*size)[0].get<double>() <= std::numeric_limits<float>::max() &&
                       (*size)[1].get<double>() <= std::numeric_limits<float>::max();
    if (!valid) {
        Log::Error(std::string(source) +
                   ": expected a sprite: {\"size\": [width, height]} with sizes of at least 0");
        return nullptr;
    }
    return std::make_unique<Sprite>(std::move(name),
                                    Vector2{(*size)[0].get<float>(), (*size)[1].get<float>()});
}

STG_REGISTER_TYPE(engine::Sprite, engine::Asset, "engine.Sprite");

}  // namespace engine
