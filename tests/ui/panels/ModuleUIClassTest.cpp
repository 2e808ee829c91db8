// A hot-loaded module's UI classes reach the registry through the same path as the game's, and
// its records stop naming a live class when the module's classes go.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PanelsTestSupport.h"
#include "engine/hotload/Runtime.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindHelper.h"

namespace moduleuitest {
namespace {

using namespace LumoFramework;
using panelstest::Lines;

std::vector<std::uint8_t> ModuleBytes() {
    std::ifstream in(std::string(UI_PANELS_TEST_MODULE_DIR) + "/ui_panels.so", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using ModuleUIClassTest = panelstest::PanelsTest;

TEST_F(ModuleUIClassTest, AModuleRegistersItsPanelsAndTheirRecordsOutliveNoClass) {
    std::optional<UIBindVo> bag;
    {
        engine::hotload::Runtime runtime;
        const auto loaded = runtime.LoadModule(ModuleBytes(), "ui_panels.so");
        ASSERT_TRUE(loaded) << loaded.error;

        ASSERT_TRUE(UIBindHelper::InitAllBind());
        bag = UIBindHelper::GetBindVoByPanelName("BagPanel");
        ASSERT_TRUE(bag);
        EXPECT_EQ(bag, UIBindHelper::GetBindVoByPath("Bag", "BagPanel"));
        EXPECT_EQ(bag->CodeType, UIBindHelper::BasePanelType());
        EXPECT_EQ(bag->CreatorType.qualifiedName(), "Test.Bag.BagPanel");
        EXPECT_EQ(bag->BaseType.qualifiedName(), "Test.Bag.BagPanelBase");

        const std::unique_ptr<UIBase> panel = bag->CreatorType.Create();
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(dynamic_cast<BasePanel*>(panel.get()), nullptr);
        EXPECT_EQ(panel->TypeName(), "BagPanel");
    }

    // The module's classes are gone: its record names no class any more, and creating from it
    // fails with a line instead of reaching a freed registration.
    log->Clear();
    EXPECT_EQ(bag->CreatorType.info(), nullptr);
    EXPECT_EQ(bag->CreatorType.Create(), nullptr);
    EXPECT_EQ(Errors(), Lines{"UI class not registered: Test.Bag.BagPanel"});

    // What the game does when the module goes: the registry forgets its records.
    UIBindHelper::Reset();
    UIBindHelper::SetInternalGameGetUIBindVoFunc({});
    log->Clear();
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("BagPanel"), std::nullopt);
    EXPECT_FALSE(UIBindHelper::InitAllBind());
    EXPECT_EQ(Errors(), (Lines{"未获取到这个包信息 请检查  BagPanel",
                               "使用非反射注册绑定 但是方法未实现 请检查"}));
}

}  // namespace
}  // namespace moduleuitest
