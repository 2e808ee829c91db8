/*
 * Tests the binds that show data on a component, from number formatting and texts through tweened
 * values, drop-downs, colours, rectangles and clips to the bind that writes presets on a click.
 * Each bind test builds a panel from JSON with a data table and a child holding the target
 * component and the bind, then writes the data and reads the component. The drop-down and change
 * tests also go the other way, from the control or a click back into the data. Tweened values move
 * only when the test steps frames, so their course can be compared frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BindingTestSupport.h"
#include "ValueBindSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/binding/NumberFormat.h"
#include "ui/binding/UIDataBindChange.h"
#include "ui/binding/UIDataBindText.h"
#include "ui/binding/UIDataBindTween.h"
#include "ui/binding/UIDataBindValues.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValues.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using Text = std::optional<std::string>;

// ---- Number format --------------------------------------------------------------------------

TEST(NumberFormatTest, RoundsTheExactValueWithTiesAwayFromZero) {
    struct Case {
        double value;
        const char* format;
        // No value means the format is refused, as opposed to an empty text.
        std::optional<std::string> shown;
    };
    // Besides rounding, the rows fix the accepted formats: F alone means two decimals and a lower
    // case f is taken too. A negative value that rounds to zero loses its sign, so -0.04 gives
    // 0.0. Other letters, an empty format, trailing characters and F100 are refused.
    const Case cases[] = {
        {2.25, "F1", "2.3"},  // a tie: 2.25 is exact in binary
        {-2.25, "F1", "-2.3"},
        {2.35, "F1", "2.4"},  // stored as 2.35000000000000008...
        {static_cast<double>(0.15f), "F1", "0.2"},
        {2.675, "F2", "2.67"},  // stored as 2.67499999999999982...
        {9.96, "F1", "10.0"},
        {2.5, "F0", "3"},
        {0.5, "f0", "1"},
        {1.0, "F", "1.00"},
        {-0.04, "F1", "0.0"},
        {1e20, "F1", "100000000000000000000.0"},
        {std::numeric_limits<double>::quiet_NaN(), "F1", "NaN"},
        {-std::numeric_limits<double>::infinity(), "F2", "-Infinity"},
        {2.25, "G2", std::nullopt},
        {2.25, "", std::nullopt},
        {2.25, "F1x", std::nullopt},
        {2.25, "F100", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " " << c.format;
    }
}

// ---- Text binds -----------------------------------------------------------------------------

const DataSpec kCount{"u_DataCount", 1, 2, 3};
// In these specs type 1 is a text, 2 an Int and 3 a Float. Each has its own identity because all
// four stand in one table.
const DataSpec kTotal{"u_DataTotal", 2, 2, 10};
// 2.25 is exact in binary, so one decimal is a true tie and shows 2.3, while two decimals show the
// value unchanged.
const DataSpec kRatio{"u_DataRatio", 3, 3, 2.25};
const DataSpec kTitle{"u_DataTitle", 4, 1, ""};

// The table holds all four data in every test, while the bind selects only those it is given.
// Their order sets the positions in a format.
class TextBindTest : public ValueBindTest {
protected:
    // A text component and a text bind over `selected` with these stored options.
    template <class TextT = engine::Text>
    void MakeText(const std::vector<DataSpec>& selected, Json options,
                  const char* bindType = "LumoBind.UIDataBindText",
                  const char* textType = "engine.Text", bool textEnabled = true) {
        options["m_DataSelectDic"] = Selections(selected);
        ASSERT_NE(Make({kCount, kTotal, kRatio, kTitle},
                       {Component(textType, Json::object(), textEnabled),
                        Component(bindType, std::move(options))}),
                  nullptr);
        text = Bound<TextT>();
    }

    // A base pointer, so plain and rich texts share the tests. It belongs to the panel of the
    // latest MakeText and changes with the next call.
    engine::TextGraphic* text = nullptr;
};

TEST_F(TextBindTest, AFormatPlacesEverySelectionByPosition) {
    MakeText({kCount, kTotal}, {{"m_Format", "{0}/{1}"}});
    EXPECT_EQ(text->text(), "3/10");
    // Only the second selection changes, yet the whole text is built again: 3 is read once more
    // and 10 becomes 12.
    UIDataHelper::Set(*Data("u_DataTotal"), std::int32_t{12});
    EXPECT_EQ(text->text(), "3/12");
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(TextBindTest, AFormatNamingAMissingSelectionLogsAndKeepsTheText) {
    MakeText({kCount, kTotal}, {{"m_Format", "{0}/{1}"}});
    auto* bind = Bound<UIDataBindText>();
    // Changed after binding, so the text 3/10 is already shown when the next write refreshes it.
    // With two selections the highest position is 1, which makes {2} one too far.
    bind->m_Format = "{2}";
    UIDataHelper::Set(*Data("u_DataCount"), std::int32_t{4});
    EXPECT_EQ(text->text(), "3/10");
    const Lines errors = Errors();
    // One line names the object and the format, the next carries the formatter's own reason with
    // the position it could not fill.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Bound 字符串拼接Format 出错请检查是否有拼写错误  {2}");
    EXPECT_NE(errors[1].find("argument 2"), std::string::npos) << errors[1];
    EXPECT_TRUE(text->enabled());
}

// All rows show 2.25. With precision on and no format stored, the default gives one decimal and so
// 2.3; with precision off the number is shown as it is.
TEST_F(TextBindTest, ANumberShowsInItsPrecisionOnlyWhenAsked) {
    struct Case {
        Json options;
        const char* shown;
    };
    const Case cases[] = {
        {{{"m_NumberPrecision", true}}, "2.3"},
        {{{"m_NumberPrecision", true}, {"m_NumberPrecisionStr", "F2"}}, "2.25"},
        {{{"m_NumberPrecision", false}}, "2.25"},
    };
    for (const Case& c : cases) {
        MakeText({kRatio}, c.options);
        EXPECT_EQ(text->text(), c.shown) << c.options.dump();
    }
    // A format string it does not take logs and shows the plain text.
    log->Clear();
    MakeText({kRatio}, {{"m_NumberPrecision", true}, {"m_NumberPrecisionStr", "N1"}});
    EXPECT_EQ(text->text(), "2.25");
    EXPECT_EQ(Errors(), Lines{"Bound 数字格式不支持 N1 请使用F加小数位数"});
}

// The first half lets the bind switch the component with the text: off when empty, on again with
// Hello. In the second half the component starts disabled and the bind must leave it so, although
// the text still changes.
TEST_F(TextBindTest, AnEmptyTextDisablesTheComponentOnlyWhenTheBindMayChangeIt) {
    MakeText({kTitle}, {{"m_ChangeEnabled", true}});
    EXPECT_EQ(text->text(), "");
    EXPECT_FALSE(text->enabled());
    UIDataHelper::Set(*Data("u_DataTitle"), Text("Hello"));
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_TRUE(text->enabled());

    MakeText({kTitle}, {{"m_ChangeEnabled", false}}, "LumoBind.UIDataBindText", "engine.Text",
             false);
    EXPECT_EQ(text->text(), "");
    EXPECT_FALSE(text->enabled());
    UIDataHelper::Set(*Data("u_DataTitle"), Text("Hello"));
    EXPECT_FALSE(text->enabled()) << "the bind may not enable it";
    // The log was not cleared between the halves, so this single line also shows that the first
    // half logged no error.
    EXPECT_EQ(Errors(),
              Lines{"Bound 当前文本禁止修改Enabled 且当前处于隐藏状态 可能会出现问题 请检查"});
}

// The format's tags stay in text(), while shownText() gives what is left without them.
TEST_F(TextBindTest, TheRichBindShowsOnTheRichTextAndNoSelectionShowsNothing) {
    MakeText<engine::RichText>({kCount, kTotal}, {{"m_Format", "<b>{0}</b>/{1}"}},
                               "LumoBind.UIDataBindTextRich", "engine.RichText");
    EXPECT_EQ(text->text(), "<b>3</b>/10");
    EXPECT_EQ(text->shownText(), "3/10");

    // With nothing selected the format is not applied at all: {0} would have nothing to name, yet
    // the text is simply empty and the component is disabled.
    MakeText({}, {{"m_Format", "{0}"}});
    EXPECT_EQ(text->text(), "");
    EXPECT_FALSE(text->enabled());
}

TEST_F(TextBindTest, WithoutATextComponentTheBindLogsAndShowsNothing) {
    Json options = {{"m_DataSelectDic", Selections({kCount})}};
    ASSERT_NE(Make({kCount}, {Component("LumoBind.UIDataBindText", options)}), nullptr);
    // The error comes once, at binding. The write after it must get through with no component to
    // show the number on.
    EXPECT_EQ(Errors(), Lines{"Bound 没有找到文本组件 请检查"});
    UIDataHelper::Set(*Data("u_DataCount"), std::int32_t{5});  // nothing to show it on
}

// ---- Tweening binds -------------------------------------------------------------------------

const DataSpec kFill{"u_DataFill", 5, 3, 0.8};

// Shared by the slider, scrollbar and image fill binds, which all tween through the same base.
class TweenBindTest : public ValueBindTest {
protected:
    // Steps frames of 0.12 s until the value has stopped moving (at most 40), recording it.
    template <class Read>
    std::vector<float> Run(Read read, const UIDataBindTweenBase& bind) {
        std::vector<float> seen;
        // The state is asked before each frame, so the frame that ends the tween is still
        // recorded, and a tween that never started gives an empty list. The limit keeps a tween
        // that never ends from hanging the test.
        for (int frame = 0; frame < 40 && bind.PlayingTween(); ++frame) {
            player.StepFrames(1, 0.12);
            seen.push_back(read());
        }
        return seen;
    }
};

// The direction comes from the tween type and not from where the target lies: 0 rises and 1 falls.
// Rising from 0.8 to 0.2 therefore passes the top and starts again at 0, rather than going
// straight down.
TEST_F(TweenBindTest, AOneWayTweenWrapsAtTheEndOfItsRangeAndStopsAtItsTarget) {
    struct Case {
        const char* what;
        bool slider;  // else a fill, 0 to 1; the slider goes from 0 to 100
        int type;
        // The speed is in units of the value per second: 0.5 moves a fill by 0.06 in a frame of
        // 0.12 s, and 50 moves the slider by 6.
        double speed, start;
        float target;
        std::vector<float> seen;  // after each frame of 0.12 s
    };
    // A step that passes the end shows exactly the other end and drops the rest: 90 and 96 are
    // followed by 102, which shows 0 and not 2. The last step is cut at the target, so 6 plus 6
    // shows 10.
    const Case cases[] = {
        // 0.86 0.92 0.98, then 1.04 reaches 1 and shows 0; then up to 0.2.
        {"fill rising",
         false,
         0,
         0.5,
         0.8,
         0.2f,
         {0.86f, 0.92f, 0.98f, 0, 0.06f, 0.12f, 0.18f, 0.2f}},
        {"fill falling",
         false,
         1,
         0.5,
         0.2,
         0.8f,
         {0.14f, 0.08f, 0.02f, 1, 0.94f, 0.88f, 0.82f, 0.8f}},
        // 4, then -2 reaches 0 and shows 100; then down to 90.
        {"slider falling", true, 1, 50, 10, 90.0f, {4, 100, 94, 90}},
        {"slider rising", true, 0, 50, 90, 10.0f, {96, 0, 6, 10}},
    };
    for (const Case& c : cases) {
        const DataSpec level{"u_DataLevel", 6, 3, c.start};
        const Json options = {{"m_TweenSpeed", c.speed},
                              {"m_TweenType", c.type},
                              {"m_DataSelectDic", Selections({level})}};
        const Json components =
            c.slider ? Json::array({Component("engine.Slider", {{"m_MaxValue", 100}}),
                                    Component("LumoBind.UIDataBindSlider", options)})
                     : Json::array({Component("engine.Image", {{"m_Type", 3}}),
                                    Component("LumoBind.UIDataBindImageFill", options)});
        ASSERT_NE(Make({level}, components), nullptr);
        // Fetched through the base class, so the same lines serve the slider and the fill.
        auto* bind = Bound<UIDataBindTweenBase>();
        const auto current = [&] {
            return c.slider ? Bound<engine::Slider>()->value()
                            : Bound<engine::Image>()->fillAmount();
        };
        EXPECT_FLOAT_EQ(current(), static_cast<float>(c.start)) << c.what << ": set when bound";
        // Only starts the tween. The check below sees the old value, because nothing moves until a
        // frame is stepped.
        UIDataHelper::Set(*Data("u_DataLevel"), c.target);
        EXPECT_FLOAT_EQ(current(), static_cast<float>(c.start)) << c.what;
        const std::vector<float> seen = Run(current, *bind);
        // Compares the number of frames first, which also keeps the indexing below in range.
        ASSERT_EQ(seen.size(), c.seen.size()) << c.what;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // A tolerance is needed because the steps are added up in floating point.
            EXPECT_NEAR(seen[i], c.seen[i], 1e-4f) << c.what << " frame " << i;
        }
        EXPECT_FALSE(bind->PlayingTween()) << c.what;
    }
}

// No frame is stepped here: 0.3 must be there as soon as the write returns. The second row has a
// speed of 2 and would tween if the application were playing.
TEST_F(TweenBindTest, SpeedZeroOrNotPlayingSetsTheValueAtOnce) {
    struct Case {
        const char* what;
        double speed;
        bool playing;
    };
    const Case cases[] = {{"speed 0", 0.0, true}, {"not playing", 2.0, false}};
    for (const Case& c : cases) {
        engine::Application::SetIsPlaying(c.playing);
        ASSERT_NE(Make({kFill}, {Component("engine.Scrollbar"),
                                 Component("LumoBind.UIDataBindScrollbar",
                                           {{"m_TweenSpeed", c.speed},
                                            {"m_DataSelectDic", Selections({kFill})}})}),
                  nullptr);
        UIDataHelper::Set(*Data("u_DataFill"), 0.3f);
        EXPECT_FLOAT_EQ(Bound<engine::Scrollbar>()->value(), 0.3f) << c.what;
        EXPECT_FALSE(Bound<UIDataBindScrollbar>()->PlayingTween()) << c.what;
    }
}

// No tween type is stored, so the default applies and goes straight to the target, up or down.
// Speed 1 moves 0.12 in a frame, and the last step is cut short: 0.56 less 0.12 would be 0.44, so
// it stops at 0.5.
TEST_F(TweenBindTest, ADoubleWayTweenStepsTowardsTheTargetBothWays) {
    ASSERT_NE(Make({kFill},
                   {Component("engine.Image"),
                    Component("LumoBind.UIDataBindImageFill",
                              {{"m_TweenSpeed", 1.0}, {"m_DataSelectDic", Selections({kFill})}})}),
              nullptr);
    auto* image = Bound<engine::Image>();
    auto* bind = Bound<UIDataBindImageFill>();
    UIDataHelper::Set(*Data("u_DataFill"), 0.5f);
    std::vector<float> seen = Run([&] { return image->fillAmount(); }, *bind);
    EXPECT_EQ(seen.size(), 3u);  // 0.68 0.56 0.5
    EXPECT_FLOAT_EQ(seen.back(), 0.5f);
    UIDataHelper::Set(*Data("u_DataFill"), 0.7f);
    seen = Run([&] { return image->fillAmount(); }, *bind);
    EXPECT_EQ(seen.size(), 2u);  // 0.62 0.7
    EXPECT_FLOAT_EQ(seen.back(), 0.7f);
}

// ---- Drop-down, colour, rectangle and clip binds --------------------------------------------

// A stored reference to Bound's component of that class. These binds fetch a target left empty
// only after their first refresh, so the templates name it, as the editor does.
Json Ref(const char* component) {
    return {{"object", "Bound"}, {"component", component}};
}

TEST_F(ValueBindTest, ABindWithoutAStoredTargetShowsItsValueFromTheNextChange) {
    const DataSpec tint{"u_DataTint", 1, 13, {1, 0, 0, 0.5}};
    ASSERT_NE(Make({tint}, {Component("engine.Image"),
                            Component("LumoBind.UIDataBindColor",
                                      {{"m_DataSelectDic", Selections({tint})}})}),
              nullptr);
    // Still white although the data holds red, because the refresh at binding had no target yet.
    EXPECT_EQ(Bound<engine::Image>()->color(), engine::Color(1, 1, 1, 1));
    // By this write the bind has found the image, so the colour arrives without a stored
    // reference.
    UIDataHelper::Set(*Data("u_DataTint"), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(Bound<engine::Image>()->color(), engine::Color(0, 1, 0, 1));
}

TEST_F(ValueBindTest, ADropdownKeepsItsIndexInRangeAndWritesItBack) {
    const DataSpec choice{"u_DataChoice", 7, 2, 1};
    ASSERT_NE(
        Make({choice},
             {Component(
                  "engine.Dropdown",
                  {{"m_Options",
                    {{"m_Options", {{{"m_Text", "a"}}, {{"m_Text", "b"}}, {{"m_Text", "c"}}}}}}}),
              Component("LumoBind.UIDataBindDropdown",
                        {{"m_Dropdown", Ref("engine.Dropdown")},
                         {"m_DataSelectDic", Selections({choice})}})}),
        nullptr);
    auto* dropdown = Bound<engine::Dropdown>();
    EXPECT_EQ(dropdown->value(), 1);
    UIData* data = Data("u_DataChoice");
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (new, old)
    UIDataHelper::AddValueChangeAction<std::int32_t>(
        *data, [&](std::int32_t now, std::int32_t old) { seen.emplace_back(now, old); });

    // With three options the highest index is 2, so 5 is cut to 2, and the cut value goes back
    // into the data so that both agree.
    UIDataHelper::Set(*data, std::int32_t{5});
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*data), 2);
    // The write of 2 happens inside the write of 5, from the bind's refresh, which listens first.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{2, 5}, {5, 1}};
    EXPECT_EQ(seen, expected);

    seen.clear();
    // The other direction: the control changes and the bind writes the data. The single entry (0,
    // 2) below shows that this does not set off a second write.
    dropdown->SetValue(0);  // a player's choice
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*data), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}}));
}

TEST_F(ValueBindTest, TheRectangleAndColourBindsSetWhatTheirDataSays) {
    struct Case {
        const char* bind;
        DataSpec data;
        Json options;
        engine::Vector3 localPosition, localScale, euler;
        // Left at zero when the bind does not set a size; the size is then not compared.
        engine::Vector2 size;
    };
    const engine::Vector3 zero{}, one{1, 1, 1};
    // A bind that takes one number applies it to a vector. Rot1 turns 2.0 and the stored (0, 0,
    // 45) into (0, 0, 90), and Scale1 without an option gives (2, 0, 0), so y and z do not stay at
    // 1. A two-number position leaves z at 0.
    const Case cases[] = {
        {"LumoBind.UIDataBindRectScale1", {"u_DataV", 1, 3, 2.0}, {}, zero, {2, 0, 0}, zero, {}},
        {"LumoBind.UIDataBindRectScale3",
         {"u_DataV", 1, 4, {1, 2, 3}},
         {},
         zero,
         {1, 2, 3},
         zero,
         {}},
        {"LumoBind.UIDataBindRectPos2", {"u_DataV", 1, 12, {4, 5}}, {}, {4, 5, 0}, one, zero, {}},
        {"LumoBind.UIDataBindRectPos3", {"u_DataV", 1, 4, {4, 5, 6}}, {}, {4, 5, 6}, one, zero, {}},
        {"LumoBind.UIDataBindRectRot1",
         {"u_DataV", 1, 3, 2.0},
         {{"m_TargetRot", {0, 0, 45}}},
         zero,
         one,
         {0, 0, 90},
         {}},
        {"LumoBind.UIDataBindRectRot3",
         {"u_DataV", 1, 4, {0, 30, 0}},
         {},
         zero,
         one,
         {0, 30, 0},
         {}},
        {"LumoBind.UIDataBindRectSize",
         {"u_DataV", 1, 12, {40, 20}},
         {},
         zero,
         one,
         zero,
         {40, 20}},
    };
    for (const Case& c : cases) {
        Json options = c.options;
        // Every row names its rectangle, because the checks follow directly after binding with no
        // further write to bring the value in.
        options["m_ScreenRect"] = Ref("engine.RectTransform");
        options["m_DataSelectDic"] = Selections({c.data});
        ASSERT_NE(Make({c.data}, {Component(c.bind, options)}), nullptr);
        auto* rect = Bound<engine::RectTransform>();
        EXPECT_EQ(rect->localPosition(), c.localPosition) << c.bind;
        EXPECT_EQ(rect->localScale(), c.localScale) << c.bind;
        // Compares by the angle between the rotations, since the same rotation can have several
        // sets of components and the conversion rounds.
        EXPECT_LT(engine::Quaternion::Angle(rect->rotation(), engine::Quaternion::Euler(c.euler)),
                  0.01f)
            << c.bind;
        if (c.size != engine::Vector2{}) {
            EXPECT_EQ(rect->sizeDelta(), c.size) << c.bind;
        }
    }

    const DataSpec tint{"u_DataTint", 1, 13, {1, 0, 0, 0.5}};
    ASSERT_NE(Make({tint}, {Component("engine.Image"),
                            Component("LumoBind.UIDataBindColor",
                                      {{"m_Graphic", Ref("engine.Image")},
                                       {"m_DataSelectDic", Selections({tint})}})}),
              nullptr);
    EXPECT_EQ(Bound<engine::Image>()->color(), engine::Color(1, 0, 0, 0.5f));
}

// No rectangle is stored here, so it is the write below that places the object, not the binding.
TEST_F(ValueBindTest, AWorldPositionBindPlacesTheObjectInTheWorld) {
    const DataSpec where{"u_DataWhere", 1, 12, {4, 5}};
    ASSERT_NE(
        Make({where},
             {Component("LumoBind.UIDataBindRectPos2",
                        {{"m_LocalPosition", false}, {"m_DataSelectDic", Selections({where})}})}),
        nullptr);
    // Moves the parent away from the origin to tell the two modes apart: (1, 2) taken as a local
    // position would end at (11, 12, 0) in the world.
    panel->transform()->SetPosition({10, 10, 0});
    UIDataHelper::Set(*Data("u_DataWhere"), engine::Vector2(1, 2));
    EXPECT_EQ(Bound<engine::RectTransform>()->position(), engine::Vector3(1, 2, 0));
}

// The component knows both Open and Close, but the bind lists only Open. Close is therefore
// refused by the bind's own list, although the animation has that clip.
TEST_F(ValueBindTest, AClipBindPlaysOnlyTheClipsItLists) {
    const DataSpec clip{"u_DataClip", 1, 1, "Open"};
    ASSERT_NE(
        Make({clip},
             {Component("engine.Animation",
                        {{"m_Animations", {{{"m_Name", "Open"}}, {{"m_Name", "Close"}}}}}),
              Component("LumoBind.UIDataBindAnimationByName",
                        {{"m_AllClipName", {"Open"}}, {"m_DataSelectDic", Selections({clip})}})}),
        nullptr);
    auto* animation = Bound<engine::Animation>();
    EXPECT_FALSE(animation->playAutomatically());
    // The data already holds Open, so the write is forced; otherwise an equal value would not have
    // to reach the bind.
    UIDataHelper::Set(*Data("u_DataClip"), Text("Open"), true);
    EXPECT_TRUE(animation->IsPlaying("Open"));
    log->Clear();
    UIDataHelper::Set(*Data("u_DataClip"), Text("Close"));
    EXPECT_FALSE(animation->IsPlaying("Close"));
    // A refused name does not stop the clip that is already playing.
    EXPECT_TRUE(animation->IsPlaying("Open"));
    EXPECT_EQ(Errors(), Lines{"Bound 播放失败 请检查动画名称是否存在 Close"});
}

// ---- Change bind ----------------------------------------------------------------------------

const DataSpec kLevel{"u_DataLevel", 1, 2, 1};
const DataSpec kName{"u_DataName", 2, 1, "a"};

// Puts a counting bind next to the change bind on the same level data, so a test can see how often
// a write reached other binds, even when the value stayed equal.
class ChangeBindTest : public ValueBindTest {
protected:
    // A change bind over level and name with the presets 7 and "b", a counting bind on level, and
    // optionally a selectable; the bind's notification counted.
    void MakeChange(Json options, bool interactable = true) {
        // Each preset names a data and holds its own cell with the value to write, so the type of
        // that cell has to match the data's.
        Json presets = Json::array();
        presets.push_back({{"m_Data", kLevel.Stored()},
                           {"m_DataName", kLevel.name},
                           {"m_ChangeData", {{"type", 2}, {"m_Value", 7}}}});
        presets.push_back({{"m_Data", kName.Stored()},
                           {"m_DataName", kName.name},
                           {"m_ChangeData", {{"type", 1}, {"m_Value", "b"}}}});
        options["m_Datas"] = presets;
        options["m_DataSelectDic"] = Selections({kLevel, kName});
        ASSERT_NE(Make({kLevel, kName},
                       {Component("engine.Selectable", {{"m_Interactable", interactable}}),
                        Component("LumoBind.UIDataBindChange", options),
                        Component("tests.CountingDataBind",
                                  {{"m_DataSelectDic", Selections({kLevel})}})}),
                  nullptr);
        change = Bound<UIDataBindChange>();
        counting = Bound<CountingDataBind>();
        // Added after binding, so notified counts only what happens from then on.
        change->AddChangeAction([this] { ++notified; });
    }
    // Calls the bind's click handler directly; the only thing a test can vary is whether the
    // pointer was dragging.
    void Click(bool dragging = false) {
        engine::PointerEventData click;
        click.dragging = dragging;
        change->OnPointerClick(click);
    }

    UIDataBindChange* change = nullptr;
    CountingDataBind* counting = nullptr;
    int notified = 0;
};

TEST_F(ChangeBindTest, AClickWritesEveryPresetForcedAndThenNotifiesOnce) {
    MakeChange({});
    ASSERT_EQ(change->m_Datas.size(), 2u);
    // This one refresh comes from binding. The first click makes it 2, once for the level,
    // although two presets are written.
    EXPECT_EQ(counting->refreshes, 1);
    Click();
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*Data("u_DataLevel")), 7);
    EXPECT_EQ(UIDataHelper::GetValue<Text>(*Data("u_DataName")), Text("b"));
    EXPECT_EQ(counting->refreshes, 2);
    EXPECT_EQ(notified, 1);
    Click();  // equal values, still written: the data's binds refresh again
    EXPECT_EQ(counting->refreshes, 3);
    EXPECT_EQ(notified, 2);
    // The preset was stored with a copy of the data, but after binding it points to the table's
    // own entry; otherwise the writes would not reach the other binds.
    EXPECT_EQ(change->m_Datas[0].Data(), Data("u_DataLevel"));
}

TEST_F(ChangeBindTest, ClicksThatMayNotWriteDoNothing) {
    struct Case {
        const char* what;
        Json options;
        bool interactable;
        bool dragging;
    };
    const Case cases[] = {
        {"click off", {{"m_InvokeClick", false}}, true, false},
        {"not interactable", {}, false, false},
        {"ends a drag", {{"m_SkipWhenDrag", true}}, true, true},
    };
    for (const Case& c : cases) {
        // The counter belongs to the test and not to the panel, so it has to be reset for each
        // row.
        notified = 0;
        MakeChange(c.options, c.interactable);
        Click(c.dragging);
        // The level still has its stored 1 and not the preset 7.
        EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*Data("u_DataLevel")), 1) << c.what;
        EXPECT_EQ(notified, 0) << c.what;
    }
    // Asked directly, a bind that ignores clicks still writes.
    change->ChangeDataValue();
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*Data("u_DataLevel")), 7);
    EXPECT_EQ(notified, 1);
    // A click that ends a drag writes when the bind does not skip them.
    notified = 0;
    MakeChange({});
    // Dragging clicks are skipped only on request, and these options do not ask for it.
    Click(true);
    EXPECT_EQ(notified, 1);
}

TEST_F(ChangeBindTest, WithoutPresetsNothingIsWrittenNorNotified) {
    MakeChange({});
    // Emptied after binding, because binding makes one preset for each selection. Neither a click
    // nor a direct call then writes, and the refresh count stays at the 1 from binding.
    change->m_Datas.clear();
    Click();
    change->ChangeDataValue();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(counting->refreshes, 1);
}

TEST_F(ChangeBindTest, BindingKeepsOnePresetPerSelectionWithItsValue) {
    MakeChange({});
    // A preset for a data no longer selected goes; the kept ones keep their values.
    change->m_Datas.emplace_back();
    // Binds again, which matches the presets to the selections: the added one names no selected
    // data and goes, leaving two.
    change->Initialize(true);
    ASSERT_EQ(change->m_Datas.size(), 2u);
    EXPECT_EQ(change->m_Datas[0].DataName(), "u_DataLevel");
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*change->m_Datas[0].ChangeData()), 7);
    // A preset of another type than its data is replaced by a fresh cell of the data's type.
    change->m_Datas[0].SetChangeData(UIDataHelper::GetNewDataValue(EUIBindDataType::Float));
    // The Float cell put in above does not fit the Int data, so binding replaces it.
    change->Initialize(true);
    EXPECT_EQ(change->m_Datas[0].ChangeData()->UIBindDataType(), EUIBindDataType::Int);
    // The preset value 7 was lost with the old cell; the fresh one starts at 0.
    EXPECT_EQ(UIDataHelper::GetValue<std::int32_t>(*change->m_Datas[0].ChangeData()), 0);
}

TEST_F(ChangeBindTest, ACallbackThatThrowsIsLoggedAndThrownOn) {
    MakeChange({});
    change->AddChangeAction([] { throw std::runtime_error("change failed"); });
    // The counting callback was added first and has already run when this one throws, so notified
    // is 1. The error is logged once and still reaches the caller.
    EXPECT_THROW(change->ChangeDataValue(), std::runtime_error);
    EXPECT_EQ(Errors(), Lines{"change failed"});
    EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace bindingtest
