/*
 * Checks how an image bind turns a sprite name in its data into a loaded sprite, and that the load
 * is given back once the bind no longer needs it. A test builds the panel with MakeImage, writes a
 * name with Show, then steps frames and answers the waiting loads, so it controls when a sprite
 * arrives. Reference counts and the loader's list of released handles tell what is still held,
 * next to what the image shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ValueBindSupport.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"
#include "foundation/Singleton.h"
#include "tests/ui/loading/LoadingTestSupport.h"
#include "ui/binding/UIDataBindImage.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/loading/LoadHelper.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using Text = std::optional<std::string>;
using Handles = std::vector<std::int32_t>;

// Starts with an empty name, so a test's first load is the one it asks for through Show.
const DataSpec kIcon{"u_DataIcon", 1, 1, ""};

// The loader outlives the player, as in the loading tests; sprites load when the test says.
class ImageBindTest : private loadingtest::LoaderHolder, public ValueBindTest {
protected:
    void SetUp() override {
        LumoFramework::SingletonMgr::ResetForTests();
        LumoFramework::SingletonMgr::Initialize();
        loader.Install();
        for (const char* name : {"A", "B"}) {
            // The holder's list owns the sprites and the loader's table only points to them. The
            // native size test relies on 64 by 32.
            owned.push_back(std::make_unique<engine::Sprite>(name, engine::Vector2(64, 32)));
            loader.assets[name] = owned.back().get();
        }
    }
    void TearDown() override { LumoFramework::SingletonMgr::ResetForTests(); }

    // The options are extra fields of the bind; the selection is added here. A failed assertion
    // only leaves this method, with both pointers still null.
    void MakeImage(Json options = Json::object()) {
        options["m_DataSelectDic"] = Selections({kIcon});
        ASSERT_NE(Make({kIcon}, {Component("engine.Image"),
                                 Component("LumoBind.UIDataBindImage", std::move(options))}),
                  nullptr);
        image = Bound<engine::Image>();
        bind = Bound<UIDataBindImage>();
    }
    void Show(const char* name) { UIDataHelper::Set(*Data("u_DataIcon"), Text(name)); }
    // Answers the waiting loads one by one, a frame after each, until none waits.
    void FinishLoads() {
        // Runs a fixed twenty frames and does not stop at the first idle one: a queued change
        // starts its load only after the change before it has ended, so nothing may be waiting in
        // between.
        for (int frame = 0; frame < 20; ++frame) {
            player.StepFrames(1);
            if (loader.Waiting() > 0) loader.FinishNext();
        }
    }
    static std::int32_t References(const char* name) {
        const LumoFramework::LoadHandle* record = LumoFramework::LoadHelper::FindLoad("", name);
        // No record reads as 0, the same as a load that was fully given back.
        return record != nullptr ? record->RefCount() : 0;
    }

    using LoaderHolder::loader;
    using LoaderHolder::owned;
    engine::Image* image = nullptr;
    UIDataBindImage* bind = nullptr;
};

TEST_F(ImageBindTest, TwoNamesAskedQuicklyEndWithTheSecondShownAndOnlyItHeld) {
    MakeImage();
    Show("A");
    Show("B");
    EXPECT_EQ(loader.Waiting(), 1u) << "B waits for A's change to end";
    FinishLoads();
    EXPECT_EQ(image->sprite(), loader.assets["B"]);
    EXPECT_EQ(bind->HeldSprite(), loader.assets["B"]);
    EXPECT_EQ(bind->LastSpriteName(), "B");
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(References("A"), 0);
    EXPECT_EQ(References("B"), 1);
    EXPECT_EQ(loader.released, (Handles{1})) << "A's handle given back";
}

// Hiding is not unbinding: the image is disabled while the bind keeps its sprite and its one
// reference, so showing A again needs no second load.
TEST_F(ImageBindTest, AnEmptyNameHidesTheImageAndKeepsTheSprite) {
    MakeImage();
    Show("A");
    FinishLoads();
    Show("");
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(bind->HeldSprite(), loader.assets["A"]);
    EXPECT_EQ(References("A"), 1);
    // The same name again shows it without loading.
    Show("A");
    FinishLoads();
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(loader.CallsOf("A"), 1u);
}

TEST_F(ImageBindTest, AfterUnbindingTheSameNameLoadsAgainInsteadOfShowingAReleasedSprite) {
    MakeImage();
    Show("A");
    FinishLoads();
    bind->Initialize(true);  // unbinds (giving A back) and binds again, asking for A
    EXPECT_EQ(image->sprite(), nullptr) << "a sprite given back is not shown";
    EXPECT_EQ(bind->LastSpriteName(), "");
    FinishLoads();
    EXPECT_EQ(loader.CallsOf("A"), 2u);
    EXPECT_EQ(image->sprite(), loader.assets["A"]);
    // Two loads but one reference, because unbinding gave the first one back.
    EXPECT_EQ(References("A"), 1);
}

TEST_F(ImageBindTest, ANewNameTakesTheOldSpriteOffTheImageBeforeGivingItBack) {
    MakeImage();
    Show("A");
    FinishLoads();
    Show("B");
    // One frame is enough to give A back and leaves B's load unanswered, which is the moment this
    // test looks at.
    player.StepFrames(1);
    EXPECT_EQ(References("A"), 0);
    EXPECT_EQ(image->sprite(), nullptr) << "B is loading; A was given back";
    FinishLoads();
    EXPECT_EQ(image->sprite(), loader.assets["B"]);
}

TEST_F(ImageBindTest, AMissingSpriteLogsAndHidesAndTheSameNameIsTriedAgain) {
    MakeImage();
    Show("Gone");
    FinishLoads();
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(Errors(), Lines{"没有这个资源 图片无法加载 请检查 Gone"});
    Show("A");
    FinishLoads();
    // The count of two loads shows that the failure is not remembered. This second failure comes
    // while A is shown, so A must leave the image and be given back as well.
    Show("Gone");
    FinishLoads();
    EXPECT_EQ(loader.CallsOf("Gone"), 2u);
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_EQ(References("A"), 0);
}

TEST_F(ImageBindTest, ASpriteArrivingAfterTheBindWentIsGivenBack) {
    MakeImage();
    Show("A");
    // The panel goes while A's load is still waiting, so the answer finds no bind to take the
    // sprite.
    engine::Object::DestroyImmediate(panel);
    log->Clear();
    FinishLoads();
    EXPECT_EQ(References("A"), 0);
    EXPECT_EQ(loader.released, (Handles{1}));
    const Lines errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Searching from position 0 makes this a test for the start of the line; the rest of the
    // message is not compared.
    EXPECT_EQ(errors[0].rfind("A 加载过程中物体被销毁了", 0), 0u) << errors[0];
}

TEST_F(ImageBindTest, NativeSizeSizesTheImageToItsSprite) {
    MakeImage({{"m_SetNativeSize", true}});
    Show("A");
    FinishLoads();
    EXPECT_EQ(Bound<engine::RectTransform>()->sizeDelta(), engine::Vector2(64, 32));
}

}  // namespace
}  // namespace bindingtest
