// The sample game's package source as the launcher reads it: both file lists, every listed file,
// the two entry templates, and the hand-off from the game's entry component back to the launcher.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "HotloadTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"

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

}  // namespace
