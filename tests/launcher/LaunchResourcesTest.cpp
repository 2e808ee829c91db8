/*
 * Checks the launcher's built-in resources by loading them from the source folder rather than from
 * a test copy. The fixture points the resource loader at that folder and captures the log, then
 * each test loads assets by path and looks at what came out.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/templates/Resources.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"
#include "launcher/StgLocalizationDictionary.h"

namespace {

// The built-in resources as they ship, from the source tree.
class LaunchResourcesTest : public ::testing::Test {
protected:
    LaunchResourcesTest() { engine::Resources::SetFolder(STG_LAUNCHER_RESOURCES_DIR); }
    // The folder is a static setting that outlives the fixture, so it is put back to empty for
    // later tests.
    ~LaunchResourcesTest() override { engine::Resources::SetFolder({}); }

    engine::ScopedLogCapture log;
};

TEST_F(LaunchResourcesTest, TheDictionaryHasEveryTextTheLaunchScreenShows) {
    const auto* text = engine::Resources::Load<engine::TextAsset>(
        "Launch/Localization/ChineseSimplified/Dictionaries/Default");
    ASSERT_NE(text, nullptr);
    StgLocalizationDictionary dictionary;
    dictionary.ParseDictionary(text->text(), engine::SystemLanguage::ChineseSimplified);
    // Parsing reports trouble as warnings, so a clean log is part of the check.
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
    for (const char* key :
         {"TID_CHECK_VERSION_ING", "TID_CHECK_VERSION_ERROR", "TID_TIPS", "TID_RETRY", "TID_QUIT",
          "TID_APP_UPDATE", "TID_GOTO_UPDATE", "TID_NOT_NOW", "TID_UNPACKING"}) {
        const std::string value = dictionary.GetString(key);
        // An unknown key comes back as itself, so a value equal to its key means there is no
        // entry.
        EXPECT_NE(value, key) << key << " is missing";
        EXPECT_FALSE(value.empty()) << key;
    }
    // The unpacking text needs this slot for its percentage.
    EXPECT_NE(dictionary.GetString("TID_UNPACKING").find("{0}"), std::string::npos);
}

TEST_F(LaunchResourcesTest, TheLaunchFormTemplateAndItsLogosLoad) {
    const auto* form = engine::Resources::Load<engine::TemplateAsset>("Launch/LaunchForm");
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(form->rootName(), "LaunchForm");
    for (const char* logo : {"logo_default", "logo_zh_tw", "logo_ja", "logo_ko"}) {
        const auto* sprite =
            engine::Resources::Load<engine::Sprite>(std::string("Launch/Sprites/") + logo);
        ASSERT_NE(sprite, nullptr) << logo;
        EXPECT_GT(sprite->size().x, 0.0f) << logo;
    }
}

}  // namespace
