// Templates that name the classes of hot-update modules.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "HotloadTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"

namespace {

using engine::LogLevel;
using engine::TypeInfo;
using hotloadtest::ModuleBytes;

// A root with a counter and a child with a greeter whose stored greeting the template sets.
constexpr std::string_view kStage = R"({"objects": [
  {"name": "Stage", "components": [{"type": "Test.Alpha.Counter"}]},
  {"name": "Host", "parent": 0,
   "components": [{"type": "Test.Alpha.Greeter", "fields": {"m_Greeting": "good day"}}]}
]})";

std::unique_ptr<engine::TemplateAsset> StageTemplate() {
    return engine::TemplateAsset::FromBytes(kStage, "Stage", {}, "Stage.prefab");
}

class TemplateTest : public hotloadtest::RuntimeTest {};

TEST_F(TemplateTest, TemplateNamingModuleClassesInstantiatesWithItsStoredFields) {
    engine::ScopedLogCapture log;
    // Loaded before the module: the classes are needed only when it is instantiated.
    const auto stage = StageTemplate();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(runtime.LoadModule(ModuleBytes("alpha"), "alpha"));

    engine::SceneObject* copy = engine::Instantiate(*stage);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Stage(Clone)");
    engine::Transform* host = copy->transform()->Find("Host");
    ASSERT_NE(host, nullptr);
    engine::Component* greeter =
        host->sceneObject()->GetComponent(*TypeInfo::Find("Test.Alpha.Greeter"));
    ASSERT_NE(greeter, nullptr);

    player.StepFrames(2);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Test.Alpha.Greeter started on Host"));
    greeter->GetType()->FindMethod("Greet")->call(*greeter);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Test.Alpha.Greeter greets Host: good day"));

    engine::Object::Destroy(copy);
    player.StepFrames(1);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Test.Alpha.Counter updated 3"));
}

TEST_F(TemplateTest, TemplateNamingClassesOfNoLoadedModuleIsRefused) {
    const auto stage = StageTemplate();
    ASSERT_NE(stage, nullptr);
    struct Case {
        const char* label;
        bool loadThenEnd;  // load the module into a runtime that ends before the instantiation
    };
    for (const Case c : {Case{"never loaded", false}, Case{"its runtime ended", true}}) {
        SCOPED_TRACE(c.label);
        if (c.loadThenEnd) {
            engine::hotload::Runtime ended;
            ASSERT_TRUE(ended.LoadModule(ModuleBytes("alpha"), "alpha"));
        }
        engine::ScopedLogCapture log;
        // The scene may hold the foundation's hidden holder; the refused copy adds nothing.
        const std::size_t roots = engine::SceneManager::GetActiveScene()->rootCount();
        EXPECT_EQ(engine::Instantiate(*stage), nullptr);
        EXPECT_TRUE(log->Has(
            LogLevel::Error,
            "Stage.prefab: /objects/0/components/0/type: \"Test.Alpha.Counter\": unknown class"))
            << testing::PrintToString(log->Texts());
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->rootCount(), roots);
    }
}

}  // namespace
