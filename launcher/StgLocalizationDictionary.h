#pragma once
// The launcher's text dictionary: text identifiers ("TID_TIPS") to texts, read from the XML
// dictionary resource of one language.
//
//   <Dictionaries>
//     <Dictionary Language="ChineseSimplified">
//       <String Key="TID_TIPS" Value="..."/>
//     </Dictionary>
//   </Dictionaries>
//
// Elements of other names are skipped at either level, as are dictionaries of other languages.
// Several dictionaries of the language all contribute, in document order; a later key wins.
// The localization component holds its texts in this class (by deriving from it), so that the
// component offers these operations under their own names. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Application.h"

class StgLocalizationDictionary {
public:
    // Adds the strings of the dictionary of `language` in the XML `text`. A text that is no
    // well-formed XML, has no root `Dictionaries`, or holds a `Dictionary` without `Language` or
    // a `String` without `Key` or `Value` stops the parse with the warning "Can not parse
    // dictionary '<text>' with exception '<reason>'."; the strings added before stay.
    void ParseDictionary(std::string_view text, engine::SystemLanguage language);

    // Stores `value` under `key` (the empty text for a missing value), replacing an earlier one.
    // Always true.
    bool AddRawString(std::string_view key, std::optional<std::string_view> value);

    // The text stored for `key`, or `key` itself when there is none.
    std::string GetString(std::string_view key) const;

protected:
    std::map<std::string, std::string, std::less<>> m_Dictionary;
};
