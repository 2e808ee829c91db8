// A game host carries the engine, the foundation and the UI framework for the game's modules: a
// module that builds on all of them loads, its classes derive from the host's own, and its UI
// records reach the host's registry.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/hotload/Runtime.h"
#include "tests/support/PlayerTest.h"
#include "ui/binding/UIDataBind.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBindHelper.h"

namespace {

using namespace LumoFramework;

std::vector<std::uint8_t> ProbeBytes() {
    std::ifstream in(std::string(STG_LAUNCHER_TEST_MODULE_DIR) + "/probe.so", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GameHostTest : public stg_test::PlayerTest {
protected:
    ~GameHostTest() override {
        UIBindHelper::Reset();
        UIBindHelper::SetInternalGameGetUIBindVoFunc({});
    }
};

TEST_F(GameHostTest, AModuleBuiltOnTheWholeFrameworkLoadsAndUsesTheHostsClasses) {
    engine::ScopedLogCapture log;
    engine::hotload::Runtime runtime;
    const auto loaded = runtime.LoadModule(ProbeBytes(), "probe.so");
    ASSERT_TRUE(loaded) << loaded.error;

    // Its panel is found through the host's registry and is the host's BasePanel.
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    const auto record = UIBindHelper::GetBindVoByPanelName("ProbePanel");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->CodeType, UIBindHelper::BasePanelType());
    const std::unique_ptr<UIBase> panel = record->CreatorType.Create();
    EXPECT_NE(dynamic_cast<BasePanel*>(panel.get()), nullptr);

    // Its component reaches the foundation, the loaders, the effects and the widgets.
    const engine::TypeInfo* user = engine::TypeInfo::Find("HostProbe.ProbeUser");
    ASSERT_NE(user, nullptr);
    engine::SceneObject* object = engine::SceneObject::CreateUI("Probe");
    engine::Component* component = object->AddComponent(*user);
    ASSERT_NE(component, nullptr);
    user->FindMethod("Probe")->call(*component);
    EXPECT_TRUE(log->Has(engine::LogLevel::Info, "probe: guid 1, valid 0, gray 1, block 1"))
        << testing::PrintToString(log->Texts());
    EXPECT_NE(object->GetComponent<LumoBind::UIDataBind>(), nullptr)
        << "the module's bind is one of the host's data binds";
    engine::Object::DestroyImmediate(object);
}

}  // namespace
