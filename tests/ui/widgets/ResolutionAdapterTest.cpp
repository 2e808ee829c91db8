// The adapter that picks the canvas scaler's match axis from the screen's aspect.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/support/PlayerTest.h"
#include "ui/widgets/ResolutionAdapter.h"

namespace {

using engine::SceneObject;
using LumoFramework::ResolutionAdapter;

// Checks which match value a ResolutionAdapter leaves on the CanvasScaler beside it. The helper
// sets the screen, builds canvas and scaler, and adds the adapter at the end; the first test reads
// the scaler straight away, without stepping a frame, so the adapter has to act while it is being
// added. The starting match of 0.5 differs from both values the adapter writes, 0 and 1, which
// makes an untouched scaler easy to tell.
class ResolutionAdapterTest : public stg_test::PlayerTest {
protected:
    // A root canvas scaled against 1920 x 1080 with a match of 0.5, and its adapter.
    engine::CanvasScaler* AdaptedCanvas(int width, int height) {
        engine::Screen::SetResolution(width, height);
        SceneObject* root = SceneObject::CreateUI("UIRoot");
        root->AddComponent<engine::Canvas>();
        auto* scaler = root->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1920, 1080});
        scaler->SetMatchWidthOrHeight(0.5f);
        // Added last, since the adapter looks for its scaler at once: the bare canvas below gets
        // its error without a frame.
        root->AddComponent<ResolutionAdapter>();
        return scaler;
    }

    engine::ScopedLogCapture log;
};

TEST_F(ResolutionAdapterTest, ANarrowerScreenMatchesTheWidthAnyOtherTheHeight) {
    struct Case {
        int width, height;
        float match;
    };
    // The reference aspect is 1920 / 1080, about 1.78. 1080 / 2400 is 0.45 and below it, so the
    // width counts; 2400 / 1080 is about 2.22 and above it. The equal aspect goes to the height.
    const Case cases[] = {{1080, 2400, 0.0f}, {2400, 1080, 1.0f}, {1920, 1080, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(AdaptedCanvas(c.width, c.height)->matchWidthOrHeight(), c.match)
            << c.width << " x " << c.height;
    }
}

TEST_F(ResolutionAdapterTest, AdaptsOnceAndOnlyARootCanvas) {
    engine::CanvasScaler* scaler = AdaptedCanvas(1080, 2400);
    engine::Screen::SetResolution(2400, 1080);
    player.StepFrames(1);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0.0f) << "a later screen change is not followed";

    SceneObject* nested = SceneObject::CreateUI("Nested", scaler->transform());
    nested->AddComponent<engine::Canvas>();
    auto* nestedScaler = nested->AddComponent<engine::CanvasScaler>();
    // The screen is 2400 x 1080 by now, so an adapter that acted on this nested canvas would turn
    // the 0.5 into 1.
    nestedScaler->SetMatchWidthOrHeight(0.5f);
    nested->AddComponent<ResolutionAdapter>();
    EXPECT_EQ(nestedScaler->matchWidthOrHeight(), 0.5f);
}

TEST_F(ResolutionAdapterTest, ARootCanvasWithoutScalerIsReported) {
    SceneObject* root = SceneObject::CreateUI("Bare");
    root->AddComponent<engine::Canvas>();
    root->AddComponent<ResolutionAdapter>();
    ASSERT_EQ(log->Records().size(), 1u);
    EXPECT_EQ(log->Records()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log->Records()[0].text, "ResolutionAdapter: no CanvasScaler on Bare");
}

}  // namespace
