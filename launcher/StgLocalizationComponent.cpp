/*
 * Prepares the launcher's texts by setting the base component's language, when there is one, and
 * feeding the matching built-in dictionary to the inherited parser. Until InitLocalization has
 * run, look-ups find none of these strings.
 */
#include "launcher/StgLocalizationComponent.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Resources.h"
#include "engine/templates/TextAsset.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgBuiltinEntry.h"

STG_REGISTER_TYPE(StgLocalizationComponent, engine::Component, "StgLocalizationComponent");

void StgLocalizationComponent::InitLocalization() {
    constexpr engine::SystemLanguage language = engine::SystemLanguage::ChineseSimplified;
    if (StgBaseComponent* base = StgBuiltinEntry::Base.Get()) base->Language = language;
    // Read as the launcher always has; the launcher language does not follow it.
    (void)engine::Prefs::GetString("Setting.Language");

    std::string path = kDictionaryPattern;
    // The 3 is the length of "{0}". The pattern must contain that marker, because replace throws
    // std::out_of_range when find returns npos.
    path.replace(path.find("{0}"), 3, engine::SystemLanguageName(language));
    const auto* dictionary = engine::Resources::Load<engine::TextAsset>(path);
    if (dictionary == nullptr) {
        engine::Log::Error("StgLocalizationComponent: there is no dictionary " + path);
        return;
    }
    ParseDictionary(dictionary->text(), language);
}
