/*
 * Drives the Animation component through a simulated player and reads back which clip plays and
 * how far it has run. The fixture builds an inactive object with a default looping clip and a
 * short clip that plays once; each test that uses it activates the object, starts clips and
 * advances frames before checking. The last test builds the component from stored JSON instead.
 * Errors are caught in a log capture, so a refused call can be checked by its message as well as
 * by its result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Animation.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::SceneObject;
using engine::WrapMode;

class AnimationTest : public stg_test::PlayerTest {
protected:
    // An inactive object, so that automatic play waits for the test to activate it.
    Animation* MakeAnimation(bool playAutomatically) {
        object = SceneObject::Create("Effect");
        object->SetActive(false);
        auto* animation = object->AddComponent<Animation>();
        animation->SetPlayAutomatically(playAutomatically);
        // The default clip and the first listed clip share a name on purpose: the two clips added
        // below then give a count of 2, not 3.
        animation->SetClip({"Idle", 1.0f, WrapMode::Loop});
        animation->AddClip({"Idle", 1.0f, WrapMode::Loop});
        animation->AddClip({"Hit", 0.5f, WrapMode::Once});
        return animation;
    }

    engine::ScopedLogCapture log;
    // Points at the object of the latest MakeAnimation call. A second call in the same test
    // replaces it, while the earlier object stays in the scene.
    SceneObject* object = nullptr;
};

TEST_F(AnimationTest, PlayingByNameStopsTheOthersAndAMissingNameChangesNothing) {
    Animation* animation = MakeAnimation(false);
    object->SetActive(true);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->GetClipCount(), 2);  // the default clip is in the list once

    EXPECT_TRUE(animation->Play("Idle"));
    // 0.1 s is well inside the one-second clip, so the time read next is above zero and the clip
    // is far from its end.
    player.StepFrames(6);  // 0.1 s
    EXPECT_TRUE(animation->IsPlaying("Idle"));
    const float idleTime = (*animation)["Idle"]->time();
    EXPECT_GT(idleTime, 0.0f);

    // Playing what plays goes on from where it is.
    EXPECT_TRUE(animation->Play("Idle"));
    EXPECT_FLOAT_EQ((*animation)["Idle"]->time(), idleTime);

    EXPECT_TRUE(animation->Play("Hit"));
    EXPECT_FALSE(animation->IsPlaying("Idle"));
    EXPECT_FLOAT_EQ((*animation)["Idle"]->time(), 0.0f);  // stopped means rewound
    EXPECT_TRUE(animation->IsPlaying("Hit"));

    EXPECT_FALSE(animation->Play("Run"));
    // The name is searched for with its quotes, so the message has to name the clip that was asked
    // for.
    EXPECT_TRUE(log->Contains("\"Run\""));
    EXPECT_TRUE(animation->IsPlaying("Hit"));
    // Looking up an unknown name gives null, so only names that were added may be dereferenced.
    EXPECT_EQ((*animation)["Run"], nullptr);

    animation->Stop("Hit");
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(AnimationTest, TheDefaultClipPlaysOnEnableWhenItPlaysAutomatically) {
    Animation* automatic = MakeAnimation(true);
    object->SetActive(true);
    EXPECT_TRUE(automatic->IsPlaying("Idle"));
    // Deactivating stops it; activating starts it again from the start.
    player.StepFrames(6);
    object->SetActive(false);
    EXPECT_FALSE(automatic->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(automatic->IsPlaying("Idle"));
    EXPECT_FLOAT_EQ((*automatic)["Idle"]->time(), 0.0f);

    // This makes a second object; the activation below acts on it and not on the automatic one.
    Animation* manual = MakeAnimation(false);
    object->SetActive(true);
    EXPECT_FALSE(manual->isPlaying());
    EXPECT_TRUE(manual->Play());
    EXPECT_TRUE(manual->IsPlaying("Idle"));

    // Without a default clip there is nothing to play by default.
    auto* bare = SceneObject::Create("Bare")->AddComponent<Animation>();
    EXPECT_EQ(bare->clip(), nullptr);
    EXPECT_FALSE(bare->Play());
    EXPECT_TRUE(log->Contains("no default animation clip"));
    EXPECT_FALSE(bare->isPlaying());
}

TEST_F(AnimationTest, TimeRunsAtEachStatesSpeedAndAClipPlayedOnceStopsAtItsEnd) {
    Animation* animation = MakeAnimation(false);
    object->SetActive(true);
    animation->AddClip({"Spin", 0.5f, WrapMode::Default});  // takes the component's: once

    // The last two fields are the expected outcome: the state's time is seconds times speed while
    // it plays, and 0 once it has ended.
    struct Case {
        const char* clip;
        float speed;
        double seconds;
        bool playing;
        float time;
    };
    // Hit lasts 0.5 s: at speed 2, 0.2 s takes it to 0.4, still short of the end, while 0.6 s at
    // speed 1 passes it. Idle lasts 1 s yet reads 2.5, so a looping state's time is not wrapped to
    // its length.
    const Case cases[] = {
        {"Hit", 1.0f, 0.25, true, 0.25f},
        {"Hit", 1.0f, 0.6, false, 0.0f},  // ended: stopped and rewound
        {"Hit", 2.0f, 0.2, true, 0.4f},
        {"Hit", 0.0f, 1.0, true, 0.0f},  // speed 0 holds it
        {"Spin", 1.0f, 0.6, false, 0.0f},
        {"Idle", 1.0f, 2.5, true, 2.5f},  // a loop plays on
    };
    for (const Case& c : cases) {
        // Rewinds whatever the previous case left playing. Without it the speed 0 case would go on
        // from the 0.4 of the case before and not hold at 0.
        animation->Stop();
        (*animation)[c.clip]->SetSpeed(c.speed);
        ASSERT_TRUE(animation->Play(c.clip));
        player.AdvanceSeconds(c.seconds, 0.05);
        EXPECT_EQ(animation->IsPlaying(c.clip), c.playing) << c.clip << " at " << c.speed;
        // The time is a sum of frame steps, so it is compared with a small tolerance.
        EXPECT_NEAR((*animation)[c.clip]->time(), c.time, 1e-4) << c.clip << " at " << c.speed;
    }

    // Scaled time: nothing runs while the game is paused.
    animation->Play("Idle");
    engine::Time::SetTimeScale(0.0f);
    // Idle still plays from the last case, at about 2.5, so an unchanged value here means held and
    // not rewound.
    const float before = (*animation)["Idle"]->time();
    player.StepFrames(10);
    EXPECT_FLOAT_EQ((*animation)["Idle"]->time(), before);
}

TEST_F(AnimationTest, ClipsAreStoredWithTheComponent) {
    // The clip Open is stored both as the default and in the list, and still counts once. A stored
    // wrap mode of 2 reads back as Loop.
    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Effect", "components": [
           {"type": "engine.Animation", "fields": {
             "m_Animation": {"m_Name": "Open", "m_Length": 0.3, "m_WrapMode": 1},
             "m_Animations": [{"m_Name": "Open", "m_Length": 0.3, "m_WrapMode": 1},
                              {"m_Name": "Glow", "m_Length": 2.0, "m_WrapMode": 2}],
             "m_PlayAutomatically": false}}]}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "Effect", nullptr);
    ASSERT_NE(asset, nullptr);
    SceneObject* effect = engine::Instantiate(*asset);
    ASSERT_NE(effect, nullptr) << ::testing::PrintToString(log->Texts());

    auto* animation = effect->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->clip(), nullptr);
    EXPECT_EQ(animation->clip()->m_Name, "Open");
    EXPECT_FALSE(animation->playAutomatically());
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->GetClipCount(), 2);
    ASSERT_NE((*animation)["Glow"], nullptr);
    EXPECT_EQ((*animation)["Glow"]->wrapMode(), WrapMode::Loop);
    EXPECT_FLOAT_EQ((*animation)["Glow"]->length(), 2.0f);
}

}  // namespace
