/*
 * Keeps a file's bytes unchanged and offers a text view that skips a leading UTF-8 byte-order
 * mark.
 */
#include "engine/templates/TextAsset.h"

#include "engine/core/TypeInfo.h"

namespace engine {

TextAsset::TextAsset(std::string name, std::string bytes)
    : Asset(std::move(name)), m_bytes(std::move(bytes)) {}

std::string_view TextAsset::text() const {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = m_bytes;
    // Only the view is shortened; it points into m_bytes and must not outlive the asset.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

STG_REGISTER_TYPE(engine::TextAsset, engine::Asset, "engine.TextAsset");

}  // namespace engine
