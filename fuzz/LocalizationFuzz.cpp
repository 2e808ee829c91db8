// Fuzzes the reading of the launcher's XML dictionary. Whatever a text yields (all of it, or the
// strings before the parse stopped), those strings written back as a dictionary read as the
// same strings, and each one is what GetString answers for its key.

#include <pugixml.hpp>

#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "launcher/StgLocalizationDictionary.h"

namespace {

constexpr engine::SystemLanguage kLanguage = engine::SystemLanguage::ChineseSimplified;

class Dictionary : public StgLocalizationDictionary {
public:
    const std::map<std::string, std::string, std::less<>>& strings() const { return m_Dictionary; }
};

std::string Written(const Dictionary& dictionary) {
    pugi::xml_document document;
    pugi::xml_node language = document.append_child("Dictionaries").append_child("Dictionary");
    language.append_attribute("Language") = engine::SystemLanguageName(kLanguage).c_str();
    for (const auto& [key, value] : dictionary.strings()) {
        pugi::xml_node entry = language.append_child("String");
        entry.append_attribute("Key") = key.c_str();
        entry.append_attribute("Value") = value.c_str();
    }
    std::ostringstream text;
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Dictionary dictionary;
    dictionary.ParseDictionary(stg_fuzz::AsText(data, size), kLanguage);
    for (const auto& [key, value] : dictionary.strings()) {
        stg_fuzz::Check(dictionary.GetString(key) == value, "a key answers its string");
    }
    Dictionary again;
    again.ParseDictionary(Written(dictionary), kLanguage);
    stg_fuzz::Check(again.strings() == dictionary.strings(),
                    "the strings read write back as the same strings");
    return 0;
}
