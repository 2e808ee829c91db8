// The sample game's package source as the launcher reads it: both file lists, every listed file,
// the two entry templates, and the hand-off from the game's entry component back to the launcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HotloadTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"

namespace {

using engine::LogLevel;
using engine::TypeInfo;
using engine::hotload::MetadataStatus;

const std::string kHotfixDlls = std::string(STG_SAMPLE_SOURCE_DIR) + "/Assets/GameMain/HotfixDlls/";
const std::string kEntry = std::string(STG_SAMPLE_SOURCE_DIR) + "/Assets/GameMain/Entry/";

std::vector<std::string> FileList(const std::string& listName) {
    const auto bytes = hotloadtest::ReadFile(kHotfixDlls + listName);
    const auto list = nlohmann::json::parse(bytes.begin(), bytes.end());
    EXPECT_TRUE(list.is_array()) << listName;
    return list.get<std::vector<std::string>>();
}

// Stands in for the launcher's base component: counts the game's callbacks.
class LauncherBase : public engine::Component {
public:
    void OnCorvidInited() { ++callbacks; }
    int callbacks = 0;
};

engine::TypeBuilder<LauncherBase, engine::Component> LauncherBaseType() {
    return engine::TypeBuilder<LauncherBase, engine::Component>("StgBaseComponent")
        .Method("OnCorvidInited", &LauncherBase::OnCorvidInited);
}

class SampleGameTest : public hotloadtest::RuntimeTest {
protected:
    // Loads every listed metadata file and module, as the launcher does.
    void LoadPackageCode() {
        for (const std::string& name : FileList("AotFileList.txt")) {
            EXPECT_EQ(
                runtime.RegisterMetadata(hotloadtest::ReadFile(kHotfixDlls + name + ".bytes")),
                MetadataStatus::Ok)
                << name;
        }
        for (const std::string& name : FileList("HotfixFileList.txt")) {
            const auto loaded =
                runtime.LoadModule(hotloadtest::ReadFile(kHotfixDlls + name + ".bytes"), name);
            EXPECT_TRUE(loaded) << name << ": " << loaded.error;
        }
    }

    // An instance of an entry template, named as the launcher names it.
    engine::SceneObject* InstantiateEntry(const std::string& file, const std::string& name,
                                          engine::Transform* parent = nullptr) {
        const auto bytes = hotloadtest::ReadFile(kEntry + file);
        const auto entry = engine::TemplateAsset::FromBytes(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name, {},
            file);
        engine::SceneObject* instance = entry ? engine::Instantiate(*entry, parent) : nullptr;
        EXPECT_NE(instance, nullptr) << file;
        if (instance != nullptr) instance->SetName(name);
        return instance;
    }

    // The game's entry object under the launcher root, as the launcher places it.
    void StartGame() {
        engine::SceneObject* root = engine::SceneObject::Create("Launcher Root");
        InstantiateEntry("Corvid.prefab", "Corvid", root->transform());
        player.StepFrames(2);
    }
};

TEST_F(SampleGameTest, EveryListedFileRegistersOrLoads) {
    LoadPackageCode();
    EXPECT_NE(runtime.FindMetadata("Stg.Engine"), nullptr);
    EXPECT_NE(runtime.FindModule("Corvid.Nebo.Hotfix"), nullptr);
    EXPECT_NE(runtime.FindModule("Corvid.Nebo.Stage"), nullptr);
    EXPECT_NE(TypeInfo::Find("Corvid.Nebo.Stage.StageCraft"), nullptr);
    // The entry module's UI classes, over the program's own UI framework.
    EXPECT_NE(TypeInfo::Find("Corvid.Nebo.UI.LobbyPanel"), nullptr);
    EXPECT_NE(TypeInfo::Find("Corvid.Nebo.UI.LobbyInfoView"), nullptr);
}

TEST_F(SampleGameTest, StageTemplateInstantiatesWithItsStoredTitle) {
    engine::ScopedLogCapture log;
    LoadPackageCode();
    ASSERT_NE(InstantiateEntry("Stage Craft.prefab", "Stage Craft"), nullptr);
    player.StepFrames(1);
    EXPECT_TRUE(log->Has(LogLevel::Info, "StageCraft ready: Sample stage on \"Stage Craft\""));
}

TEST_F(SampleGameTest, EntryComponentCallsTheLauncherBackOnceWhenItStarts) {
    const engine::TypeRegistration launcherType(LauncherBaseType());
    auto* launcher = engine::SceneObject::Create("Launcher")->AddComponent<LauncherBase>();
    LoadPackageCode();
    StartGame();
    EXPECT_EQ(launcher->callbacks, 1);
    player.StepFrames(3);
    EXPECT_EQ(launcher->callbacks, 1);
}

TEST_F(SampleGameTest, EntryComponentWithoutTheLauncherLogsWhatIsMissing) {
    struct Case {
        const char* label;
        bool registerLauncher;
        const char* error;
    };
    const Case cases[] = {
        {"not registered", false,
         "CorvidGame: the launcher offers no StgBaseComponent.OnCorvidInited"},
        {"not in the scene", true, "CorvidGame: no StgBaseComponent in the scene"},
    };
    LoadPackageCode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::ScopedLogCapture log;
        std::unique_ptr<engine::TypeRegistration> launcherType;
        if (c.registerLauncher) {
            launcherType = std::make_unique<engine::TypeRegistration>(LauncherBaseType());
        }
        StartGame();
        EXPECT_TRUE(log->Has(LogLevel::Error, c.error)) << testing::PrintToString(log->Texts());
    }
}

// ---- The packed sample ------------------------------------------------------------------------

// The sample package's bundle of hot-update files, as the launcher's decryption service opens it.
std::shared_ptr<engine::AssetBundle> OpenHotfixBundle() {
    const std::filesystem::path folder =
        std::filesystem::path(STG_SAMPLE_PACKAGE_DIR) / "Android/1";
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().filename().string().starts_with("hotfix_")) {
            return engine::AssetBundle::LoadFromFile(file.path(), 0, engine::kBundleHeadSize);
        }
    }
    ADD_FAILURE() << "no hotfix bundle in " << folder;
    return nullptr;
}

std::span<const std::uint8_t> PackedBytes(engine::AssetBundle& bundle, const std::string& name) {
    std::string error;
    engine::Asset* asset = bundle.LoadAsset("Assets/GameMain/HotfixDlls/" + name + ".bytes",
                                            *TypeInfo::Of<engine::TextAsset>(), error);
    EXPECT_NE(asset, nullptr) << name << ": " << error;
    if (asset == nullptr) return {};
    const std::string_view bytes = static_cast<engine::TextAsset*>(asset)->bytes();
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

class PackedSampleTest : public hotloadtest::RuntimeTest {};

TEST_F(PackedSampleTest, EncryptedListModuleIsStoredEncryptedAndLoadsOnceDecrypted) {
    const auto bundle = OpenHotfixBundle();
    ASSERT_NE(bundle, nullptr);
    const std::span<const std::uint8_t> stored = PackedBytes(*bundle, "Corvid.Nebo.Hotfix.dll");
    const hotloadtest::Bytes source =
        hotloadtest::ReadFile(kHotfixDlls + "Corvid.Nebo.Hotfix.dll.bytes");
    ASSERT_FALSE(stored.empty());
    EXPECT_FALSE(std::equal(stored.begin(), stored.end(), source.begin(), source.end()));
    EXPECT_FALSE(runtime.LoadModule(stored, "as stored"));

    // The package was built with the test seeds (the launcher settings' defaults).
    const auto plain =
        hotloadtest::Decrypt(stored, hotloadtest::SeedBytes(HOTLOAD_TEST_KEY_SEED, 32),
                             hotloadtest::SeedBytes(HOTLOAD_TEST_IV_SEED, 16));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, source);
    const auto loaded = runtime.LoadModule(*plain, "Corvid.Nebo.Hotfix.dll");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_NE(TypeInfo::Find("Corvid.Nebo.Hotfix.CorvidGame"), nullptr);
}

TEST_F(PackedSampleTest, OtherFilesAreStoredAsTheyAre) {
    const auto bundle = OpenHotfixBundle();
    ASSERT_NE(bundle, nullptr);
    for (const char* name : {"Corvid.Nebo.Stage.dll", "Stg.Engine.dll"}) {
        SCOPED_TRACE(name);
        const std::span<const std::uint8_t> stored = PackedBytes(*bundle, name);
        const hotloadtest::Bytes source = hotloadtest::ReadFile(kHotfixDlls + name + ".bytes");
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), source.begin(), source.end()));
    }
    EXPECT_TRUE(runtime.LoadModule(PackedBytes(*bundle, "Corvid.Nebo.Stage.dll"), "stage"));
    EXPECT_EQ(runtime.RegisterMetadata(PackedBytes(*bundle, "Stg.Engine.dll")), MetadataStatus::Ok);
}

}  // namespace
