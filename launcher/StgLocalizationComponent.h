#pragma once
// The launcher's texts: the XML dictionary of the launcher language, looked up by text identifier
// (ParseDictionary, AddRawString and GetString come from StgLocalizationDictionary).
//
// The launcher language is always Simplified Chinese; the stored preference "Setting.Language" is
// read and does not change that. Main thread only.

#include "engine/core/Component.h"
#include "launcher/StgLocalizationDictionary.h"

class StgLocalizationComponent : public engine::Component, public StgLocalizationDictionary {
public:
    // The pattern of the dictionary resource; {0} is the language's enumeration name.
    static constexpr const char* kDictionaryPattern =
        "Launch/Localization/{0}/Dictionaries/Default";

    // Sets StgBuiltinEntry::Base's Language to Simplified Chinese and adds the strings of the
    // built-in resource "Launch/Localization/ChineseSimplified/Dictionaries/Default". A missing
    // resource is logged as an error; the texts then read as their identifiers.
    void InitLocalization();
};
