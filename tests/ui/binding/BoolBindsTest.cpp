// The boolean binds that show their result as activity, fades, animations, gray, interactability
// and toggles.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BindTestClasses.h"
#include "BindingTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Animation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIDataBindActive.h"
#include "ui/binding/UIDataBindBoolTargets.h"
#include "ui/binding/UIDataBindChange.h"
#include "ui/binding/UIDataBindChangeCondition.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/effects/UIGrayscale.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::SceneObject;
using Json = nlohmann::ordered_json;

// A bind of `type` whose result is u_DataOn == true, with its other stored `fields`.
Json BoolBind(const std::string& type, Json fields = Json::object()) {
    const Json data = {{"m_Name", "u_DataOn"}, {"m_DataGuid", 1}, {"m_DataValue", {{"type", 0}}}};
    // The bind holds the data twice: in the selection that decides what it listens to, and in the
    // comparison that decides its result. Both copies need the same DataGuid, because comparisons
    // are matched to selections by it.
    fields["m_DataSelectDic"] = {
        {"u_DataOn", {{"m_DataName", "u_DataOn"}, {"m_DataType", 0}, {"m_Data", data}}}};
    fields["m_Datas"] = Json::array({{{"m_Data", data},
                                      {"m_DataName", "u_DataOn"},
                                      {"m_CompareMode", 2},
                                      {"m_ReferenceData", {{"type", 0}, {"m_Value", true}}},
                                      {"m_Reverse", false}}});
    return {{"type", type}, {"fields", fields}};
}

// A panel whose table holds the bool u_DataOn (stored `on`, as in the binds' stored copies) and
// `moreData`, and a child "Bound" with `components`.
std::string BoolPanel(bool on, Json components, Json moreData = Json::object()) {
    const Json value = {{"type", 0}, {"m_Value", on}};
    for (Json& component : components) {
        // Components without m_Datas, such as a plain engine.Image, hold no copy of the value and
        // stay as they are. contains("fields") is asked first because operator[] on a mutable JSON
        // object would insert a null entry.
        if (!component.contains("fields") || !component["fields"].contains("m_Datas")) continue;
        Json& fields = component["fields"];
        fields["m_DataSelectDic"]["u_DataOn"]["m_Data"]["m_DataValue"] = value;
        // The refresh at the end of the first binding compares the stored copies, so a copy that
        // differed from the table would give a first result that contradicts `on`.
        for (Json& comparison : fields["m_Datas"]) comparison["m_Data"]["m_DataValue"] = value;
    }
    Json dataDic = {
        {"u_DataOn", {{"m_Name", "u_DataOn"}, {"m_DataGuid", 1}, {"m_DataValue", value}}}};
    dataDic.update(moreData);
    const Json table = {{"type", "LumoBind.UIBindDataTable"}, {"fields", {{"m_DataDic", dataDic}}}};
    // "Bound" names its parent by index into this array, so Panel has to stay the first object.
    const Json panel = {
        {"objects", Json::array({{{"name", "Panel"}, {"components", Json::array({table})}},
                                 {{"name", "Bound"},
                                  {"parent", 0},
                                  {"rectTransform", Json::object()},
                                  {"components", std::move(components)}}})}};
    return panel.dump();
}

// Fixture around the newest panel. Bound() replaces all three pointers, which dangle once that
// panel is destroyed; when it returns null, bound and on_ keep their former values, so tests check
// the result first.
class BoolBindsTest : public BindTemplateTest {
protected:
    // The first `T` on "Bound" of a new copy of the panel.
    template <class T>
    T* Bound(bool on, Json components, Json moreData = Json::object()) {
        panel = InstantiateJson(BoolPanel(on, std::move(components), std::move(moreData)));
        if (panel == nullptr) return nullptr;
        bound = panel->transform()->Find("Bound")->sceneObject();
        on_ = At<UIBindDataTable>(panel, "")->FindData("u_DataOn");
        return bound->GetComponent<T>();
    }
    // Writing the value that the data already has notifies nobody unless `force` is set; then the
    // binds refresh although nothing changed.
    void Set(bool on, bool force = false) { UIDataHelper::Set(*on_, on, force); }
    // Needs a CanvasGroup on "Bound". The fade tests put none into the template and read the one
    // that comes with a fading bind.
    float Alpha() const { return bound->GetComponent<engine::CanvasGroup>()->alpha(); }

    SceneObject* panel = nullptr;
    SceneObject* bound = nullptr;
    UIData* on_ = nullptr;
};

// ---- Activity and fades
// ---------------------------------------------------------------------------

TEST_F(BoolBindsTest, AFadeInterruptedHalfWayRunsBackFromWhereItWas) {
    ASSERT_NE(Bound<UIDataBindActive>(
                  false, {BoolBind("LumoBind.UIDataBindActive", {{"m_TransitionMode", 1}})}),
              nullptr);
    player.AdvanceSeconds(1.0);
    ASSERT_FALSE(bound->activeSelf());
    ASSERT_NEAR(Alpha(), 0.0f, 1e-6f);

    Set(true);
    EXPECT_TRUE(bound->activeSelf()) << "shown as the fade-in starts";
    player.AdvanceSeconds(0.25);
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);

    Set(false);
    player.AdvanceSeconds(0.25);
    // The reversed fade starts at 0.5 and again takes the whole 0.5 s, so after 0.25 s it stands
    // at 0.5 * (1 - 0.25 / 0.5) = 0.25. A fade of constant speed would already have reached 0.
    EXPECT_NEAR(Alpha(), 0.25f, 0.02f) << "from 0.5 to 0 over the full 0.5 s";
    EXPECT_TRUE(bound->activeSelf());
    // 0.25 s + 0.3 s is past the end of the fade. The object is deactivated only then, since doing
    // it sooner would cut the fade off.
    player.AdvanceSeconds(0.3);
    EXPECT_NEAR(Alpha(), 0.0f, 1e-6f);
    EXPECT_FALSE(bound->activeSelf());
}

// Each case settles on the opposite result, sets the alpha to a marker of 0.5, changes u_DataOn
// and looks twice: at once, before any frame runs, and again after the transition has ended.
TEST_F(BoolBindsTest, EachModeShowsAndHidesItsOwnWay) {
    struct Case {
        const char* what;
        int mode;
        float time;
        bool result;
        bool activeAtOnce;
        float alphaAtOnce;  // -1: no canvas group needed
        bool activeAfter;
        float alphaAfter;
    };
    // An expected alpha of 0.5 means that the bind left the marker alone, as mode 2 does when it
    // hides. Mode 3 with false jumps to 1 and then runs down to 0; mode 2 with true jumps to 0 and
    // runs up to 1. With a transition time of 0 the end value is there at once.
    const Case cases[] = {
        {"instant true", 0, 0.5f, true, true, -1, true, -1},
        {"instant false", 0, 0.5f, false, false, -1, false, -1},
        {"fade-out true: at once, opaque", 3, 0.5f, true, true, 1, true, 1},
        {"fade-out false: fades from opaque", 3, 0.5f, false, true, 1, false, 0},
        {"fade-in false: hidden at once", 2, 0.5f, false, false, 0.5f, false, 0.5f},
        {"fade-in true: from transparent", 2, 0.5f, true, true, 0, true, 1},
        {"fade-in without a transition time: opaque at once", 2, 0.0f, true, true, 1, true, 1},
        {"fade without a transition time", 1, 0.0f, false, false, 0, false, 0},
        {"unsupported mode: follows at once", 7, 0.5f, true, true, -1, true, -1},
    };
    for (const Case& c : cases) {
        log->Clear();
        // Stored with the other result, so that the change is a real one.
        Bound<UIDataBindActive>(
            !c.result, {BoolBind("LumoBind.UIDataBindActive",
                                 {{"m_TransitionMode", c.mode}, {"m_TransitionTime", c.time}})});
        player.AdvanceSeconds(1.0);
        // 0.5 is neither end of a fade, so an alpha written by the bind shows up in the checks
        // below.
        if (auto* group = bound->GetComponent<engine::CanvasGroup>()) group->SetAlpha(0.5f);
        log->Clear();
        Set(c.result);
        EXPECT_EQ(bound->activeSelf(), c.activeAtOnce) << c.what;
        if (c.alphaAtOnce >= 0) {
            EXPECT_NEAR(Alpha(), c.alphaAtOnce, 1e-6f) << c.what;
        }
        player.AdvanceSeconds(0.6);
        EXPECT_EQ(bound->activeSelf(), c.activeAfter) << c.what;
        if (c.alphaAfter >= 0) {
            EXPECT_NEAR(Alpha(), c.alphaAfter, 1e-6f) << c.what;
        }
        // Mode 7 logs one error with its number for the change, and the object still follows the
        // result as in mode 0.
        EXPECT_EQ(Errors(), c.mode == 7 ? Lines{"不支持的功能 7"} : Lines{}) << c.what;
        engine::Object::DestroyImmediate(panel);
    }
}

// Mode 1 of this bind delays a change by 0.1 s. Each change keeps a delay of its own, so three
// quick changes all arrive in order; a single timer restarted by every change would deliver only
// the last.
TEST_F(BoolBindsTest, DelayedChangesApplyInOrderEachAfterItsDelay) {
    auto* bind = Bound<UIDataBindActiveComponent>(
        false, {{{"type", "engine.Image"}},
                BoolBind("LumoBind.UIDataBindActiveComponent", {{"m_TransitionMode", 1}})});
    ASSERT_NE(bind, nullptr);
    auto* image = bound->GetComponent<engine::Image>();
    image->SetEnabled(false);
    bind->SetTarget(image);

    // Changes at 0, 0.03 and 0.06 s; frames of 0.01 s.
    std::vector<bool> enabled;
    for (int frame = 0; frame < 20; ++frame) {
        if (frame == 0) Set(true);
        if (frame == 3) Set(false);
        if (frame == 6) Set(true);
        player.StepFrames(1, 0.01);
        // enabled[i] is read after frame i has run, at (i + 1) * 0.01 s. The changes made at 0,
        // 0.03 and 0.06 s fall due at 0.10, 0.13 and 0.16 s.
        enabled.push_back(image->enabled());
    }
    // The samples keep clear of the due times, where rounding could go either way: index 8 is 0.09
    // s, 11 is 0.12 s, 14 is 0.15 s and 17 is 0.18 s.
    EXPECT_FALSE(enabled[8]) << "nothing before 0.1 s";
    EXPECT_TRUE(enabled[11]);
    EXPECT_FALSE(enabled[14]);
    EXPECT_TRUE(enabled[17]);
    int changes = 0;
    for (std::size_t i = 1; i < enabled.size(); ++i) changes += enabled[i] != enabled[i - 1];
    EXPECT_EQ(changes, 3);

    // Destroying the bind drops what is pending.
    Set(false);
    engine::Object::DestroyImmediate(bind);
    // Longer than the 0.1 s delay, so the pending false would have disabled the image by now had
    // it outlived the bind.
    player.AdvanceSeconds(0.5);
    EXPECT_TRUE(image->enabled());
}

TEST_F(BoolBindsTest, InstantListsApplyToEveryTargetStillThere) {
    auto* components = Bound<UIDataBindActiveComponents>(
        false, {{{"type", "engine.Image"}},
                {{"type", "engine.CanvasGroup"}},
                BoolBind("LumoBind.UIDataBindActiveComponents"),
                BoolBind("LumoBind.UIDataBindActiveSceneObjects")});
    ASSERT_NE(components, nullptr);
    auto* image = bound->GetComponent<engine::Image>();
    auto* group = bound->GetComponent<engine::CanvasGroup>();
    components->m_Targets = {image, group};
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    bound->GetComponent<UIDataBindActiveSceneObjects>()->m_Targets = {a, b};

    Set(true);
    EXPECT_TRUE(image->enabled() && group->enabled());
    EXPECT_TRUE(a->activeSelf() && b->activeSelf());
    Set(false);
    EXPECT_FALSE(image->enabled() || group->enabled());
    EXPECT_FALSE(a->activeSelf() || b->activeSelf());

    // The destroyed targets stay in the m_Targets lists, and the next refresh has to pass over
    // them. group is the last entry of its list and a the first of its own, so both positions are
    // covered.
    engine::Object::DestroyImmediate(group);
    engine::Object::DestroyImmediate(a);
    Set(true);
    EXPECT_TRUE(image->enabled());
    EXPECT_TRUE(b->activeSelf());
}

// ---- One target component
// -------------------------------------------------------------------------

TEST_F(BoolBindsTest, TheGrayAmountIsAByteOfTheSetting) {
    struct Case {
        const char* what;
        Json fields;
        bool result;
        int gray;
    };
    // The setting is reduced to its low eight bits: 266 - 256 = 10, -1 + 256 = 255 and 512 - 2 *
    // 256 = 0. m_EnabledGray serves the result true and m_DisabledGray the result false; their
    // initial values are 0 and 255.
    const Case cases[] = {
        {"initial values, false", Json::object(), false, 255},
        {"initial values, true", Json::object(), true, 0},
        {"266 is 10", {{"m_EnabledGray", 266}}, true, 10},
        {"-1 is 255", {{"m_DisabledGray", -1}}, false, 255},
        {"512 is 0", {{"m_DisabledGray", 512}}, false, 0},
    };
    for (const Case& c : cases) {
        auto* bind =
            Bound<UIDataBindGray>(!c.result, {{{"type", "engine.Image"}},
                                              {{"type", "LumoFramework.UIGrayscale"}},
                                              BoolBind("LumoBind.UIDataBindGray", c.fields)});
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->grayscale(), bound->GetComponent<LumoFramework::UIGrayscale>());
        Set(c.result);
        EXPECT_EQ(bind->grayscale()->GrayScale(), c.gray) << c.what;
    }
}

TEST_F(BoolBindsTest, TheToggleIsSetOnlyWhenItDiffers) {
    auto* bind =
        Bound<UIDataBindToggle>(true, {{{"type", "engine.Toggle"}, {"fields", {{"m_IsOn", true}}}},
                                       BoolBind("LumoBind.UIDataBindToggle")});
    ASSERT_NE(bind, nullptr);
    engine::Toggle* toggle = bind->toggle();
    ASSERT_NE(toggle, nullptr);
    std::vector<bool> notified;
    toggle->onValueChanged().Add([&](bool on) { notified.push_back(on); });
    // u_DataOn true while the toggle is on: nothing to set.
    UIDataHelper::Set(*on_, true, true);
    // The forced write did refresh the bind. An unforced one would not have, and the empty list
    // would then prove nothing.
    EXPECT_TRUE(notified.empty());
    Set(false);
    EXPECT_FALSE(toggle->isOn());
    Set(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(notified, (std::vector<bool>{false, true}));
}

TEST_F(BoolBindsTest, TheSelectableFollowsAndTheAnimationPlaysItsDefaultClip) {
    // m_PlayAutomatically is stored as true so that the later check shows the bind turning it off;
    // otherwise the clip could start without u_DataOn.
    const Json animation = {
        {"type", "engine.Animation"},
        {"fields",
         {{"m_Animation", {{"m_Name", "Pulse"}, {"m_Length", 1.0}, {"m_WrapMode", 2}}},
          {"m_Animations",
           Json::array({{{"m_Name", "Pulse"}, {"m_Length", 1.0}, {"m_WrapMode", 2}}})},
          {"m_PlayAutomatically", true}}}};
    auto* selectable =
        Bound<UIDataBindSelectable>(false, {{{"type", "engine.Selectable"}},
                                            animation,
                                            BoolBind("LumoBind.UIDataBindSelectable"),
                                            BoolBind("LumoBind.UIDataBindAnimation")});
    ASSERT_NE(selectable, nullptr);
    auto* anim = bound->GetComponent<UIDataBindAnimation>()->animation();
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->playAutomatically());

    Set(true);
    EXPECT_TRUE(selectable->selectable()->interactable());
    EXPECT_TRUE(anim->IsPlaying("Pulse"));
    Set(false);
    EXPECT_FALSE(selectable->selectable()->interactable());
    EXPECT_FALSE(anim->IsPlaying("Pulse"));
    EXPECT_EQ(Errors(), Lines{});
}

// ---- The change condition
// -------------------------------------------------------------------------

// A change bind that writes `preset` into the data `name` (of `type`, guid `guid`).
Json ChangeBind(const std::string& name, int guid, int type, Json preset) {
    // `type` goes into the data, the selection and the preset, and `preset` has to fit it, as the
    // integer 5 fits 2 and the boolean true fits 0.
    const Json data = {{"m_Name", name}, {"m_DataGuid", guid}, {"m_DataValue", {{"type", type}}}};
    return {
        {"type", "LumoBind.UIDataBindChange"},
        {"fields",
         {{"m_DataSelectDic",
           {{name, {{"m_DataName", name}, {"m_DataType", type}, {"m_Data", data}}}}},
          {"m_Datas", Json::array({{{"m_Data", data},
                                    {"m_DataName", name},
                                    {"m_ChangeData", {{"type", type}, {"m_Value", preset}}}}})}}}};
}

TEST_F(BoolBindsTest, AConditionWritesItsChangeBindsPresetsAtEveryTrueRefresh) {
    auto* condition = Bound<UIDataBindChangeCondition>(
        false, {ChangeBind("u_DataCount", 2, 2, 5), BoolBind("LumoBind.UIDataBindChangeCondition")},
        {{"u_DataCount",
          {{"m_Name", "u_DataCount"},
           {"m_DataGuid", 2},
           {"m_DataValue", {{"type", 2}, {"m_Value", 0}}}}}});
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->change(), bound->GetComponent<UIDataBindChange>());
    UIData* count = At<UIBindDataTable>(panel, "")->FindData("u_DataCount");
    int writes = 0;
    // Added after the binding, so the counter starts at 0 whatever the first refresh did.
    UIDataHelper::AddValueChangeAction(*count, UIDataValue::ValueChangAction([&] { ++writes; }));

    struct Step {
        const char* what;
        bool on;
        bool force;
        int writes;
    };
    // The second step writes 5 over 5 and still raises the count to 2, which shows that the preset
    // is written with force. The third step leaves it at 2, because a false result writes nothing.
    const Step steps[] = {
        {"turns true", true, false, 1},
        {"true again, forced", true, true, 2},
        {"false", false, false, 2},
        {"true", true, false, 3},
    };
    for (const Step& step : steps) {
        UIDataHelper::Set(*on_, step.on, step.force);
        EXPECT_EQ(writes, step.writes) << step.what;
    }
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*count), 5);
}

// The change bind writes the very data that its condition listens to, so the write comes back as a
// nested refresh. If that were not ignored, the condition would write again without end.
TEST_F(BoolBindsTest, AConditionWhoseChangeBindWritesItsOwnDataRunsItOnce) {
    auto* condition = Bound<UIDataBindChangeCondition>(
        false,
        {ChangeBind("u_DataOn", 1, 0, true), BoolBind("LumoBind.UIDataBindChangeCondition")});
    ASSERT_NE(condition, nullptr);
    int writes = 0;
    UIDataHelper::AddValueChangeAction(*on_, UIDataValue::ValueChangAction([&] { ++writes; }));
    Set(true);  // the condition writes true, forced, into u_DataOn: one nested refresh, ignored
    EXPECT_EQ(writes, 2);
    Set(true, true);
    // The forced Set and the preset written inside it notify once each, so 2 + 2 = 4; the
    // condition runs again once its first run is over.
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(Errors(), Lines{});
}

}  // namespace
}  // namespace bindingtest
