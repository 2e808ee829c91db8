// The sample game's UI templates as the framework will meet them: the lobby panel with its view,
// whose tables hold every name the generated classes bind and whose component tables name the
// classes' records. (The UI root is the framework's built-in one, tested with the panel manager.)

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/hotload/ModuleApi.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "sample/modules/hotfix/ui/LobbyUI.h"
#include "tests/support/PlayerTest.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"

namespace {

using namespace LumoFramework;
using namespace Corvid::Nebo::UI;
using Lines = std::vector<std::string>;

class SampleUITest : public stg_test::PlayerTest {
protected:
    SampleUITest() {
        RegisterUITypes(types);
        registrations = std::move(types).Take();
    }
    ~SampleUITest() override {
        UIBindHelper::Reset();
        UIBindHelper::SetInternalGameGetUIBindVoFunc({});
    }

    // An instance of the UI template of that package and resource, at the path the engine's UI
    // loaders look for it.
    static engine::SceneObject* Instantiate(const std::string& pkgName,
                                            const std::string& resName) {
        const std::string path = pkgName + "/" + resName + ".prefab";
        std::ifstream in(std::string(STG_SAMPLE_ASSETS_DIR) + "/" + path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const auto asset = engine::TemplateAsset::FromBytes(bytes, resName, {}, path);
        return asset != nullptr ? engine::Instantiate(*asset) : nullptr;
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
    ASSERT_EQ(panelTable->AllChildCdeTable.size(), 1u);
    const UIBindCDETable* viewTable = panelTable->AllChildCdeTable[0].Get();
    ASSERT_NE(viewTable, nullptr);
    EXPECT_EQ(viewTable->sceneObject()->name(), "LobbyInfoView");
    EXPECT_EQ(panelTable->PanelSplitData.AllCommonView.size(), 1u);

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

}  // namespace
