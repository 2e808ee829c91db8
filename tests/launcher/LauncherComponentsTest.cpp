// The entry component, the services and their helpers, on the launcher object built from its
// built-in template (no package is served here: the version check fails, which is all these
// tests need of the road).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Digest.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Screen.h"
#include "engine/templates/Resources.h"
#include "launcher/FileOffsetDecryption.h"
#include "launcher/LaunchForm.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgLocalizationComponent.h"
#include "launcher/StgResourceComponent.h"
#include "launcher/StgTypeRefComponent.h"
#include "launcher/StgUIComponent.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace {

using engine::LogLevel;
using launcher_test::LauncherTest;

// The name of the object a registry field's component sits on; "" for none.
template <class T>
std::string ObjectOf(const engine::Ref<T>& field) {
    // A registry field may be unset, and the empty string then shows up as a plain mismatch in the
    // caller's comparison instead of a null dereference.
    const T* component = field.Get();
    return component != nullptr ? component->sceneObject()->name() : "";
}

TEST_F(LauncherTest, TheEntryFillsTheRegistryLoadsTheTextsAndCreatesTheLaunchForm) {
    engine::Application::SetSystemLanguage(engine::SystemLanguage::Japanese);
    // Set to the opposite of what the launcher should leave behind, so the check for false further
    // down proves that the launcher changed it.
    engine::Application::SetRunInBackground(true);
    // Read, but the launcher language does not follow it.
    engine::Prefs::SetString("Setting.Language", "Japanese");
    StartLauncher();
    player->StepFrames(1);

    EXPECT_EQ(ObjectOf(StgBuiltinEntry::Base), "Base");
    EXPECT_EQ(ObjectOf(StgBuiltinEntry::Analytics), "Analytics");
    EXPECT_EQ(ObjectOf(StgBuiltinEntry::Resource), "Resource");
    EXPECT_EQ(ObjectOf(StgBuiltinEntry::Localization), "Localization");
    EXPECT_EQ(ObjectOf(StgBuiltinEntry::UI), "UI");
    EXPECT_EQ(ObjectOf(StgBuiltinEntry::Hotfix), "Hotfix");
    EXPECT_EQ(ObjectOf(StgBuiltinEntry::TypeRef), "TypeRef");

    const StgBaseComponent& base = *StgBuiltinEntry::Base.Get();
    EXPECT_EQ(base.SystemLanguage, engine::SystemLanguage::Japanese);
    // Both the system language and the stored setting say Japanese here, so this value can have
    // come from neither.
    EXPECT_EQ(base.Language, engine::SystemLanguage::ChineseSimplified);
    EXPECT_FALSE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);

    const StgLocalizationComponent& texts = *StgBuiltinEntry::Localization.Get();
    EXPECT_EQ(texts.GetString("TID_TIPS"), "提示");
    EXPECT_EQ(texts.GetString("TID_UNPACKING"), "正在解压资源（不消耗流量）：{0}%");
    // A key without an entry is returned unchanged.
    EXPECT_EQ(texts.GetString("TID_NOT_THERE"), "TID_NOT_THERE");

    // The launch form: a child of the UI object, started the machine after the SDK was set up.
    const engine::SceneObject* form = StgBuiltinEntry::UI->NodeLaunchForm.Get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->transform()->parent(), StgBuiltinEntry::UI->transform());
    EXPECT_NE(form->GetComponent<LaunchForm>(), nullptr);
    player->StepFrames(2);
    const std::vector<std::string> lines = log->Texts();
    // Gives the index of the first equal line, or lines.size() when there is none. A line that is
    // absent therefore ranks after every line that is present.
    const auto at = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    // Asserting that the last line of the chain exists makes the two order checks below strict. If
    // "GameAnalytics.Initialized" or the start_hotfix event were absent, its index would be
    // lines.size(), which is not less than the index of the line after it.
    ASSERT_LT(at("StgHotfixComponent.StartHotfix"), static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(at("GameAnalytics.Initialized"), at("[LogCustomEvent] event: start_hotfix"));
    EXPECT_LT(at("[LogCustomEvent] event: start_hotfix"), at("StgHotfixComponent.StartHotfix"));
    EXPECT_LT(at("1"), static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_TRUE(log->Contains("StgTypeRefComponent.Start"));
}

TEST_F(LauncherTest, TheEntryHandsItsSettingsToTheServicesThatReadThem) {
    // Changed before StartLauncher, and to a value the test can recognise in the analytics
    // component afterwards.
    settings.sdkArea = "Overseas";
    StartLauncher();
    // Looked up on the launcher object instead of through StgBuiltinEntry, because no frame has
    // run yet and the entry has not filled the registry.
    const auto* analytics = launcher->GetComponentInChildren<StgAnalyticsComponent>(true);
    const auto* hotfix = launcher->GetComponentInChildren<StgHotfixComponent>(true);
    ASSERT_NE(analytics, nullptr);
    ASSERT_NE(hotfix, nullptr);
    // Handed before the first frame, so the SDK set-up and the first version fetch read them.
    EXPECT_EQ(analytics->Settings().sdkArea, "Overseas");
    EXPECT_EQ(hotfix->Settings().releaseVersionUrl, VersionFileUrl());
    EXPECT_EQ(hotfix->Settings().keySeed, LauncherDefaults::KeySeed);
}

TEST_F(LauncherTest, WithoutItsDictionaryTheLauncherShowsTheIdentifiers) {
    // Nothing creates this folder, so the dictionary lookup finds no file.
    engine::Resources::SetFolder(temp->path() / "no-resources");
    // The component is built alone in a bare player, without the launcher template, so
    // InitLocalization is called by hand and the log holds nothing from the other services.
    player = std::make_unique<engine::Player>();
    auto* texts = engine::SceneObject::Create("Texts")->AddComponent<StgLocalizationComponent>();
    texts->InitLocalization();
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "StgLocalizationComponent: there is no dictionary "
                         "Launch/Localization/ChineseSimplified/Dictionaries/Default"));
    // With no dictionary loaded each key takes the same path as an unknown one, so the screen
    // still shows an identifier instead of an empty text.
    EXPECT_EQ(texts->GetString("TID_TIPS"), "TID_TIPS");
}

TEST_F(LauncherTest, CustomEventsWithAValueLogItInItsShortestForm) {
    player = std::make_unique<engine::Player>();
    auto* analytics =
        engine::SceneObject::Create("Analytics")->AddComponent<StgAnalyticsComponent>();
    struct Case {
        float value;
        const char* text;
    };
    // The values cover the places where formatting tends to differ: 0.1f must not print as the
    // longer decimal of its widened double, -3.0f drops its fraction, 1e10f switches to an
    // exponent, and the two non-finite values have fixed spellings.
    const Case cases[] = {
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {-3.0f, "-3"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        // The comparison below is with the whole log, so lines from the previous case have to go
        // first.
        log->Clear();
        analytics->LogCustomEvent("loading", c.value);
        // Comparing the full list also proves that one call writes exactly one line.
        EXPECT_EQ(log->Texts(), std::vector<std::string>{std::string("[LogCustomEvent] event: "
                                                                     "loading, value: ") +
                                                         c.text});
    }
}

TEST(FileOffsetDecryptionTest, OpensBundlesPastTheHeadAndOffersNoRawReads) {
    launcher_test::TempFolder temp;
    const std::string bundleData = engine::WriteBundleData(
        "entry", {{"Assets/Data/table.txt", engine::BundleAssetKind::Text, "row"}});
    // The checksum is taken over the bundle data alone, before the head is put in front of it. The
    // same value goes into the head and into the file info.
    const std::uint32_t crc = engine::Crc32(bundleData);
    const auto file = temp.path() / "entry.bundle";
    // The file on disk is the head followed by the bundle data, so a reader that started at byte 0
    // would meet the head instead of a bundle.
    launcher_test::WriteFile(file, engine::WriteBundleHead(bundleData.size(), crc) + bundleData);
    const engine::DecryptFileInfo info{"entry", file.string(), crc};

    FileOffsetDecryption decryption;
    // Bundle data is read from byte 32 on; the opening below succeeds only if the head written
    // above has that same length.
    EXPECT_EQ(FileOffsetDecryption::GetFileOffset(), 32u);
    const engine::DecryptResult opened = decryption.LoadAssetBundle(info);
    ASSERT_NE(opened.Result, nullptr);
    EXPECT_TRUE(opened.Result->Contains("Assets/Data/table.txt"));
    // The bundle is already open in Result, so there is no pending request for a caller to wait
    // on.
    EXPECT_EQ(opened.CreateRequest, nullptr);

    // There is no second way to open a bundle: the fallback answers with both fields null, even
    // for a file the normal path has just opened.
    const engine::DecryptResult fallback = decryption.LoadAssetBundleFallback(info);
    EXPECT_EQ(fallback.Result, nullptr);
    EXPECT_EQ(fallback.CreateRequest, nullptr);
    // The raw reads throw a type of their own instead of returning empty data, which a caller
    // could mistake for an empty file.
    EXPECT_THROW(decryption.ReadFileData(info), FileOffsetDecryption::NotImplementedException);
    EXPECT_THROW(decryption.ReadFileText(info), FileOffsetDecryption::NotImplementedException);
}

}  // namespace
