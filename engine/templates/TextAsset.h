#pragma once
// TextAsset: the bytes of a stored file, read as text or as bytes (an XML dictionary, a JSON list,
// a binary blob).

#include <string>
#include <string_view>

#include "engine/templates/Asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::string bytes);

    // The contents as UTF-8 text, without a leading byte-order mark.
    std::string_view text() const;
    // The contents exactly as stored.
    std::string_view bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace engine
