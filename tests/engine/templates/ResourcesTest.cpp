/*
 * Loads built-in assets by a path relative to one folder and without the file's ending, then
 * checks the asset that comes back or the line that was logged. The fixture writes its files into
 * a temporary folder and points Resources at it before a test body runs; a test may then add or
 * remove files of its own. The folder and the assets loaded from it are static state behind
 * Resources, so teardown sets the folder back to an empty path. Loads that fail return null and
 * log a line, while existence checks stay quiet.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TemplatesTestSupport.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Resources.h"
#include "engine/templates/TextAsset.h"
#include "tests/support/TempFolder.h"

namespace templatestest {
namespace {

using engine::Asset;
using engine::LogLevel;
using engine::Resources;
using engine::Sprite;
using engine::TemplateAsset;
using engine::TextAsset;

// A resource path as callers give it: the file on disk has ".xml" after it, which the path leaves
// out.
const std::string kDictionaryPath = "Launch/Localization/ChineseSimplified/Dictionaries/Default";
const std::string kDictionary =
    "<Dictionaries><Dictionary Language=\"ChineseSimplified\"/>"
    "</Dictionaries>";

// A built-in resource folder per test: a launch form that shows a logo sprite, a dictionary with
// a byte-order mark and a binary file.
class ResourcesTest : public TemplatesTest {
protected:
    void SetUp() override {
        Write("Launch/LaunchForm.json", R"({"objects": [{"name": "LaunchForm", "components": [
            {"type": "tests.Panel", "fields": {"Logo": {"asset": "Launch/Sprites/logo_0"}}}]}]})");
        Write("Launch/Sprites/logo_0.sprite.json", R"({"size": [512, 256]})");
        Write(kDictionaryPath + ".xml", "\xEF\xBB\xBF" + kDictionary);
        // The length is given because the content starts with a zero byte; built from the bare
        // literal, the string would end there and be empty.
        Write("Data/blob.bytes", std::string("\0\x01\xFF", 3));
        Resources::SetFolder(m_folder);
    }
    // Runs before the fixture's members are destroyed, so Resources lets go of the folder while
    // m_temp still exists.
    void TearDown() override { Resources::SetFolder({}); }

    // Names are relative to m_folder and carry the file's ending, unlike resource paths.
    void Write(const std::string& name, const std::string& content) {
        stg_test::WriteFile(m_folder / name, content);
    }

    stg_test::TempFolder m_temp{"engine_templates"};
    // Initialized from m_temp, so it has to stay declared after it: members are constructed in the
    // order of their declaration.
    const std::filesystem::path m_folder = m_temp.path();
};

TEST_F(ResourcesTest, ATemplateLoadsByPathAndResolvesItsSpriteAmongTheResources) {
    auto* form = Resources::Load<TemplateAsset>("Launch/LaunchForm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->name(), "LaunchForm");
    EXPECT_EQ(form->assetPath(), "Launch/LaunchForm");
    EXPECT_EQ(form->source(), "Launch/LaunchForm.json");
    EXPECT_EQ(Resources::Load("Launch/LaunchForm"), form) << "loaded once, then the same asset";

    engine::SceneObject* instance = engine::Instantiate(*form);
    ASSERT_NE(instance, nullptr);
    // Loading the sprite by its own path must give the very object the panel already refers to, so
    // references inside a template and direct loads share one asset.
    auto* logo = Resources::Load<Sprite>("Launch/Sprites/logo_0");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(instance->GetComponent<Panel>()->Logo.Get(), logo);
    EXPECT_EQ(logo->name(), "logo_0");
    EXPECT_EQ(logo->size(), engine::Vector2(512, 256));
    EXPECT_EQ(logo->rect().width, 512.0f);
}

TEST_F(ResourcesTest, TextAssetsGiveTheirTextAndTheirBytes) {
    auto* dictionary = Resources::Load<TextAsset>(kDictionaryPath);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->name(), "Default");
    EXPECT_EQ(dictionary->text(), kDictionary) << "without the byte-order mark";
    EXPECT_EQ(dictionary->bytes(), "\xEF\xBB\xBF" + kDictionary);
    auto* blob = Resources::Load<TextAsset>("Data/blob");
    ASSERT_NE(blob, nullptr);
    // Compared with an explicit length, since the zero byte in front would otherwise end the
    // expected value at once.
    EXPECT_EQ(blob->bytes(), std::string_view("\0\x01\xFF", 3));
}

TEST_F(ResourcesTest, MissingResourcesGiveNoneWithALogLine) {
    EXPECT_EQ(Resources::Load("Launch/Nothing"), nullptr);
    EXPECT_TRUE(log->Has(
        LogLevel::Warning,
        "Resources: no built-in resource \"Launch/Nothing\" in \"" + m_folder.string() + "\""));
    // The file exists but holds another kind of asset. The result is null as for a missing file,
    // and the log line names the type that was asked for.
    EXPECT_EQ(Resources::Load<Sprite>("Launch/LaunchForm"), nullptr) << "a template, not a sprite";
    EXPECT_TRUE(log->Has(
        LogLevel::Warning,
        "Resources: no built-in Sprite \"Launch/LaunchForm\" in \"" + m_folder.string() + "\""));
}

TEST_F(ResourcesTest, PathsThatWouldLeaveTheFolderAreRefused) {
    // Puts a real file beside the folder, so that "../outside" and "Launch/../../outside" both
    // lead to something that exists. A null result then comes from the refusal of the path, not
    // from a missing file.
    Write("../outside.txt", "secret");
    for (const char* path : {"", "/etc/hostname", "../outside", "Launch/../../outside",
                             "Launch//LaunchForm", "./Launch/LaunchForm", "Launch/"}) {
        SCOPED_TRACE(path);
        log->Clear();
        EXPECT_EQ(Resources::Load(path), nullptr);
        EXPECT_TRUE(log->Has(LogLevel::Error,
                             "Resources: \"" + std::string(path) +
                                 "\" is not a resource path (relative, without empty, \".\" or "
                                 "\"..\" pieces)"));
    }
    // The file lies outside m_folder, so the test removes it itself.
    std::filesystem::remove(m_folder / "../outside.txt");
}

TEST_F(ResourcesTest, ExistsFindsEveryFormQuietlyWithoutLoading) {
    const struct {
        const char* path;
        bool exists;
    } cases[] = {
        {"Launch/LaunchForm", true},     {"Launch/Sprites/logo_0", true},
        {kDictionaryPath.c_str(), true}, {"Data/blob", true},
        {"Launch/Nothing", false},       {"Launch/LaunchForm.json", false},
        {"../outside", false},           {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Resources::Exists(c.path), c.exists);
    }
    // Even the refused paths "../outside" and "" leave the log empty here, although Load reports
    // both as errors.
    EXPECT_EQ(log->Records().size(), 0u);
    ASSERT_NE(Resources::Load("Launch/LaunchForm"), nullptr);
    // With the file gone, a true answer can come only from the asset loaded on the line before.
    std::filesystem::remove(m_folder / "Launch/LaunchForm.json");
    EXPECT_TRUE(Resources::Exists("Launch/LaunchForm")) << "loaded already, so still there";
}

TEST_F(ResourcesTest, MalformedFilesGiveNoneWithTheFileNamed) {
    Write("Launch/Broken.json", "{");
    Write("Launch/Sprites/bad.sprite.json", R"({"size": [-1, 2]})");
    EXPECT_EQ(Resources::Load("Launch/Broken"), nullptr);
    // Matches just the start of the message, because the parser's own description follows it.
    EXPECT_TRUE(log->Contains("Launch/Broken.json: not valid JSON: "));
    EXPECT_EQ(Resources::Load("Launch/Sprites/bad"), nullptr);
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "Launch/Sprites/bad.sprite.json: expected a sprite: {\"size\": [width, "
                         "height]} with sizes of at least 0"));
}

TEST_F(ResourcesTest, ChangingTheFolderReleasesWhatWasLoaded) {
    engine::Ref<Asset> form(Resources::Load("Launch/LaunchForm"));
    ASSERT_TRUE(form);
    // Setting the same folder again is enough to release the assets. The Ref then tests as empty,
    // whereas a plain pointer kept from before would dangle.
    Resources::SetFolder(m_folder);
    EXPECT_FALSE(form);
    EXPECT_NE(Resources::Load("Launch/LaunchForm"), nullptr);
}

}  // namespace
}  // namespace templatestest
