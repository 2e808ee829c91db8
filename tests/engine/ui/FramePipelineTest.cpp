/*
 * Checks the order of the stages within a frame by letting one marker per facility write to a
 * shared trace: component updates, tasks, tweens, late updates, layout, cameras and end-of-frame
 * hooks. The work is queued in a different order from the one expected, so the trace shows the
 * player's order and not that of registration. A second frame separates recurring work from work
 * done once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutRebuild.h"
#include "tests/support/Trace.h"

namespace {

using engine::SceneObject;
using stg_test::TakeTrace;
using stg_test::Trace;

// Marks where the component passes fall.
class PassMarker : public engine::Component {
public:
    void Update() override { Trace().push_back("Update"); }
    void LateUpdate() override { Trace().push_back("LateUpdate"); }
};

class LayoutMarker : public engine::Component, public engine::ILayoutSelfController {
public:
    void SetLayoutHorizontal() override { Trace().push_back("layout"); }
    // Left silent so that one rebuild leaves a single "layout" entry.
    void SetLayoutVertical() override {}
};

class RenderMarker : public engine::ImageEffect {
public:
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override {
        Trace().push_back("camera");
        // The effect has to pass the picture on itself, as the destination gets only what is drawn
        // into it here.
        engine::Graphics::Blit(&source, destination);
    }
};

engine::Task<void> TraceNextFrame() {
    co_await engine::NextFrame();
    Trace().push_back("task");
}

TEST(FramePipeline, EachFacilityRunsInItsStageWhateverWasUsedFirst) {
    engine::Player player;
    TakeTrace();
    SceneObject::Create("Passes")->AddComponent<PassMarker>();
    // Made in the order opposite to the pipeline's: the camera first, the task last.
    SceneObject* camera = SceneObject::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<RenderMarker>();
    SceneObject* panel = SceneObject::CreateUI("Panel");
    panel->AddComponent<LayoutMarker>();
    engine::LayoutRebuild::MarkForRebuild(panel->GetComponent<engine::RectTransform>());
    engine::NewSequence().AppendCallback([] { Trace().push_back("tween"); });
    // Runs at once up to its wait for the next frame, so nothing is traced yet.
    TraceNextFrame().Forget();
    player.AddFrameHook(engine::FrameStage::EndOfFrame, [] { Trace().push_back("end"); });
    // Setting up must only queue work; an entry here would mean something ran outside its stage.
    EXPECT_TRUE(TakeTrace().empty());

    player.StepFrames(1);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"Update", "task", "tween", "LateUpdate",
                                                     "layout", "camera", "end"}));
    player.StepFrames(1);  // the camera renders every frame; the rest was once
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"Update", "LateUpdate", "camera", "end"}));
}

}  // namespace
