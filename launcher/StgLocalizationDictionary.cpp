/*
 * Fills a table of texts from an XML dictionary and answers look-ups by key. ParseDictionary walks
 * the sections of the wanted language and passes each string to AddRawString, and GetString reads
 * the same table. Parse errors are thrown by the helpers and end as one warning, so callers of
 * ParseDictionary get no failure result.
 */
#include "launcher/StgLocalizationDictionary.h"

#include <pugixml.hpp>

#include <stdexcept>

#include "engine/core/Log.h"

namespace {

// A reason to stop the parse; its text goes into the warning.
class DictionaryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

pugi::xml_attribute RequiredAttribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        throw DictionaryError(std::string("element '") + node.name() + "' has no attribute '" +
                              name + "'");
    }
    return attribute;
}

pugi::xml_node RootElement(const pugi::xml_document& document) {
    pugi::xml_node root;
    // Declarations and comments beside the root are skipped, as only element nodes count.
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() != pugi::node_element) continue;
        // pugixml accepts several top-level elements; a well-formed document has one.
        if (root) throw DictionaryError("the document has more than one root element");
        root = node;
    }
    if (!root || std::string_view(root.name()) != "Dictionaries") {
        throw DictionaryError("the document has no root element 'Dictionaries'");
    }
    return root;
}

}  // namespace

// Strings add to what the table already holds. An error stops the walk but keeps the entries added
// before it.
void StgLocalizationDictionary::ParseDictionary(std::string_view text,
                                                engine::SystemLanguage language) {
    const std::string name = engine::SystemLanguageName(language);
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(
            text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!parsed) {
            throw DictionaryError(std::string("the text is not well-formed XML: ") +
                                  parsed.description() + " at offset " +
                                  std::to_string(parsed.offset));
        }
        for (const pugi::xml_node& dictionary : RootElement(document).children()) {
            if (std::string_view(dictionary.name()) != "Dictionary") continue;
            // The attribute is required even on sections of other languages, so one without it
            // ends the parse.
            if (RequiredAttribute(dictionary, "Language").value() != name) continue;
            for (const pugi::xml_node& entry : dictionary.children()) {
                if (std::string_view(entry.name()) != "String") continue;
                AddRawString(RequiredAttribute(entry, "Key").value(),
                             std::string_view(RequiredAttribute(entry, "Value").value()));
            }
        }
    } catch (const std::exception& error) {
        engine::Log::Warning("Can not parse dictionary '" + std::string(text) +
                             "' with exception '" + error.what() + "'.");
    }
}

bool StgLocalizationDictionary::AddRawString(std::string_view key,
                                             std::optional<std::string_view> value) {
    // The last value for a key wins, and a missing value is stored as an empty text.
    m_Dictionary.insert_or_assign(std::string(key), std::string(value.value_or("")));
    return true;
}

std::string StgLocalizationDictionary::GetString(std::string_view key) const {
    const auto found = m_Dictionary.find(key);
    // An unknown key comes back as its own text, while a key stored with an empty text gives an
    // empty string.
    return found != m_Dictionary.end() ? found->second : std::string(key);
}
