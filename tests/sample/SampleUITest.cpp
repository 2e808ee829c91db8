// The sample game's UI templates as the framework meets them: the lobby panel with its view and
// its stage cells, whose tables hold every name the generated classes bind and whose component
// tables name the classes' records; and the lobby opened over the framework's own UI root, with
// its bound texts, its stage list and its buttons.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/hotload/ModuleApi.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "foundation/MgrCenter.h"
#include "foundation/Singleton.h"
#include "sample/modules/hotfix/ui/LobbyUI.h"
#include "tests/support/PlayerTest.h"
#include "ui/binding/UIEventBinds.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"

namespace {

using namespace LumoFramework;
using namespace Corvid::Nebo::UI;
using Lines = std::vector<std::string>;

// The UI template of that package and resource, read from where the packer takes it: the sample's
// templates at "{package}/{resource}.prefab", the framework's root among its built-in resources.
std::unique_ptr<engine::TemplateAsset> ReadTemplate(const std::string& pkgName,
                                                    const std::string& resName) {
    const bool root = pkgName == PanelMgr::UIRootPkgName && resName == PanelMgr::UIRootName;
    const std::string path =
        root ? std::string(UI_PANELS_RESOURCES_DIR) + "/Common/LumoRoot.json"
             : std::string(STG_SAMPLE_ASSETS_DIR) + "/" + pkgName + "/" + resName + ".prefab";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return engine::TemplateAsset::FromBytes(bytes, resName, {}, path);
}

// The templates the UI loaders handed out; they outlive the Player, whose end releases them.
struct LoadedTemplates {
    std::map<std::string, std::unique_ptr<engine::TemplateAsset>> templates;
};

class SampleUITest : private LoadedTemplates, public stg_test::PlayerTest {
protected:
    SampleUITest() {
        RegisterUITypes(types);
        registrations = std::move(types).Take();
    }
    ~SampleUITest() override {
        UIBindHelper::Reset();
        UIBindHelper::SetInternalGameGetUIBindVoFunc({});
    }

    static engine::SceneObject* Instantiate(const std::string& pkgName,
                                            const std::string& resName) {
        const auto asset = ReadTemplate(pkgName, resName);
        return asset != nullptr ? engine::Instantiate(*asset) : nullptr;
    }

    // The UI loaders as the game meets them on the road: a template of the asset package loads
    // only asynchronously (the engine's synchronous loader knows the built-in resources alone).
    void InstallPackageLoaders() {
        LumoLoadDI::SetLoadAssetFunc([](const std::string&, const std::string&,
                                        const engine::TypeInfo&) { return LoadAssetResult{}; });
        LumoLoadDI::SetLoadAssetAsyncFunc(
            [this](std::string pkgName, std::string resName,
                   const engine::TypeInfo&) -> engine::Task<LoadAssetResult> {
                std::unique_ptr<engine::TemplateAsset>& kept = templates[pkgName + "/" + resName];
                if (kept == nullptr) kept = ReadTemplate(pkgName, resName);
                co_return LoadAssetResult{kept.get(), kept != nullptr ? 1 : 0};
            });
        LumoLoadDI::SetReleaseAction([](std::int32_t) {});
    }

    // Steps frames until `task` ends; its result.
    template <class T>
    T Await(engine::Task<T>& task) {
        for (int frame = 0; frame < 20 && !task.IsCompleted(); ++frame) player.StepFrames(1);
        EXPECT_TRUE(task.IsCompleted());
        return task.IsCompleted() ? task.Result() : T{};
    }

    Lines Errors() const {
        Lines lines;
        for (const engine::LogRecord& record : log->Records())
            if (record.level == engine::LogLevel::Error) lines.push_back(record.text);
        return lines;
    }

    engine::hotload::ModuleTypes types;
    std::vector<std::unique_ptr<engine::TypeRegistration>> registrations;
    engine::ScopedLogCapture log;
};

TEST_F(SampleUITest, EveryUIObjectOfTheLobbyPanelIsRegisteredAndBindsAllItsNames) {
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    engine::SceneObject* panel = Instantiate("Lobby", "LobbyPanel");
    ASSERT_NE(panel, nullptr);
    const auto* panelTable = panel->GetComponent<UIBindCDETable>();
    ASSERT_NE(panelTable, nullptr);
    // The view stands in the template as a common view, which the panel makes itself: it is not
    // among the nested UI objects, or it would be made twice.
    EXPECT_TRUE(panelTable->AllChildCdeTable.empty());
    ASSERT_EQ(panelTable->PanelSplitData.AllCommonView.size(), 1u);
    const engine::RectTransform* viewParent = panelTable->PanelSplitData.AllCommonView[0].Get();
    ASSERT_NE(viewParent, nullptr);
    const engine::Transform* viewObject = viewParent->Find("LobbyInfoView");
    ASSERT_NE(viewObject, nullptr);
    const auto* viewTable = viewObject->sceneObject()->GetComponent<UIBindCDETable>();
    ASSERT_NE(viewTable, nullptr);

    // Each table names its record; the record's class binds every name of the table.
    const struct {
        const UIBindCDETable* table;
        UIType codeType;
        bool (*bind)(UIBase&, const UIBindCDETable&);
    } objects[] = {
        {panelTable, UIType::Of<BasePanel>(),
         [](UIBase& ui, const UIBindCDETable& t) {
             return dynamic_cast<LobbyPanel&>(ui).BindTables(t);
         }},
        {viewTable, UIType::Of<BaseView>(),
         [](UIBase& ui, const UIBindCDETable& t) {
             return dynamic_cast<LobbyInfoView&>(ui).BindTables(t);
         }},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.table->ResName);
        const auto record = UIBindHelper::GetBindVoByPath(o.table->PkgName, o.table->ResName);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->CodeType, o.codeType);
        const std::unique_ptr<UIBase> ui = record->CreatorType.Create();
        ASSERT_NE(ui, nullptr);
        EXPECT_TRUE(o.bind(*ui, *o.table));
    }
    EXPECT_TRUE(UIBindHelper::GetBindVoByPanelName("LobbyPanel"));
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(SampleUITest, TheStageCellIsRegisteredAndBindsItsNames) {
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    engine::SceneObject* cell = Instantiate("Lobby", "LobbyItem");
    ASSERT_NE(cell, nullptr);
    const auto* table = cell->GetComponent<UIBindCDETable>();
    ASSERT_NE(table, nullptr);
    const auto record = UIBindHelper::GetBindVoByType<LobbyItem>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->PkgName, table->PkgName);
    EXPECT_EQ(record->ResName, table->ResName);
    EXPECT_EQ(record->CodeType, UIType::Of<BaseComponent>());
    const std::unique_ptr<UIBase> ui = record->CreatorType.Create();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(dynamic_cast<LobbyItem&>(*ui).BindTables(*table));
    EXPECT_EQ(Errors(), Lines{});
}

// The lobby as the game opens it after the panel manager's start.
class LobbyTest : public SampleUITest {
protected:
    LobbyTest() {
        SingletonMgr::ResetForTests();
        SingletonMgr::Initialize();
        InstallPackageLoaders();
        engine::Task<bool> started = MgrCenter::Inst()->Register(PanelMgr::Inst().get());
        EXPECT_TRUE(Await(started));
    }
    ~LobbyTest() override { SingletonMgr::ResetForTests(); }

    // Opens the lobby by name, as the game does.
    LobbyPanel* OpenLobby() {
        engine::Task<BasePanel*> opening = PanelMgr::Inst()->OpenPanelAsync("LobbyPanel");
        return dynamic_cast<LobbyPanel*>(Await(opening));
    }

    static std::string TextAt(const UIBase& ui, const char* path) {
        const engine::Transform* found = ui.OwnerObject()->transform()->Find(path);
        const engine::Text* text =
            found != nullptr ? found->sceneObject()->GetComponent<engine::Text>() : nullptr;
        return text != nullptr ? text->text() : "<no text at " + std::string(path) + ">";
    }
    static void Click(const UIBase& ui, const char* path) {
        const engine::Transform* found = ui.OwnerObject()->transform()->Find(path);
        ASSERT_NE(found, nullptr) << path;
        auto* bind = found->sceneObject()->GetComponent<LumoBind::UIEventBindClick>();
        ASSERT_NE(bind, nullptr) << path;
        engine::PointerEventData click;
        bind->OnPointerClick(click);
    }
};

TEST_F(LobbyTest, TheLobbyShowsItsBoundTextsItsNoticeAndAWindowOfItsStages) {
    LobbyPanel* panel = OpenLobby();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(panel->OwnerRect()->parent(), PanelMgr::Inst()->UIPanel());
    EXPECT_EQ(TextAt(*panel, "Title"), "Corvid Lobby");
    EXPECT_EQ(TextAt(*panel, "Level"), "Lv. 12");
    const auto [exists, notice] = panel->ExistView("LobbyInfoView");
    ASSERT_TRUE(exists);
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(TextAt(*notice, "Notice"), "Welcome back: 300 stages to play");

    // 400 high over cells of 80: five stages stand, each a cell showing its name.
    LobbyPanel::StageList* stages = panel->Stages();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->TotalCount(), LobbyPanel::StageCount);
    EXPECT_EQ(stages->ItemStart(), 0);
    EXPECT_EQ(stages->ItemEnd(), 5);
    EXPECT_EQ(stages->Content()->childCount(), 5u);
    for (int index = 0; index < 5; ++index) {
        const LobbyItem* item = stages->GetItemByIndex(index);
        ASSERT_NE(item, nullptr) << index;
        EXPECT_EQ(TextAt(*item, "Name"), "Stage " + std::to_string(index + 1));
    }
    stages->ScrollToCell(150, 0.0f);
    player.StepFrames(1);
    EXPECT_EQ(stages->ItemStart(), 150);
    EXPECT_EQ(TextAt(*stages->GetItemByIndex(150), "Name"), "Stage 151");
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(LobbyTest, CloseHidesTheNoticeAndStartShowsItAgain) {
    LobbyPanel* panel = OpenLobby();
    ASSERT_NE(panel, nullptr);
    BaseView* notice = panel->ExistView("LobbyInfoView").second;
    ASSERT_NE(notice, nullptr);
    Click(*notice, "Close");
    player.StepFrames(2);
    EXPECT_FALSE(notice->ActiveSelf());
    EXPECT_TRUE(panel->ActiveSelf());
    Click(*panel, "Start");
    player.StepFrames(2);
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(Errors(), Lines{});
}

}  // namespace
