// The controls a player uses: toggles, sliders, scrollbars, drop-downs and input fields, their
// kept values and their notifications; and pointer events delivered to the handlers of an object.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Image;
using engine::PointerEventData;
using engine::SceneObject;
using engine::Vector2;

class ControlsTest : public stg_test::PlayerTest {
protected:
    // Makes a new UI object that holds just the wanted control. For a test that also needs child
    // objects, the object is created by hand instead.
    template <class T>
    T* New(const char* name = "Control") {
        return SceneObject::CreateUI(name)->AddComponent<T>();
    }

    engine::ScopedLogCapture log;
};

// What the listeners of a control were told, in order.
template <class T>
struct Heard {
    // Tests register a lambda that refers to this object, and not the object itself, so that the
    // values land here and not in a copy held by the event.
    std::vector<T> values;
    void operator()(T value) { values.push_back(value); }
};

// ---- Toggle -------------------------------------------------------------------------------------

TEST_F(ControlsTest, AToggleNotifiesOnlyWhenItsStateChanges) {
    auto* toggle = New<engine::Toggle>();
    std::vector<bool> heard;
    toggle->onValueChanged().Add([&heard](bool on) { heard.push_back(on); });
    struct Step {
        const char* what;
        bool set;
        bool silently;
        // All notifications heard since the start of the test, not only those of this step.
        std::vector<bool> heard;
    };
    // The steps build on each other, starting from a toggle that is on. The fourth switches it on
    // silently, so the list stays the same; that it did change the state shows in the fifth, where
    // switching off notifies again.
    const Step steps[] = {
        {"already on", true, false, {}},       {"switched off", false, false, {false}},
        {"off again", false, false, {false}},  {"on without a notification", true, true, {false}},
        {"off", false, false, {false, false}},
    };
    for (const Step& step : steps) {
        if (step.silently) {
            toggle->SetIsOnWithoutNotify(step.set);
        } else {
            toggle->SetIsOn(step.set);
        }
        EXPECT_EQ(toggle->isOn(), step.set) << step.what;
        EXPECT_EQ(heard, step.heard) << step.what;
    }
}

TEST_F(ControlsTest, AClickSwitchesAUsableToggleAndShowsItsCheckMark) {
    SceneObject* object = SceneObject::CreateUI("Toggle");
    auto* toggle = object->AddComponent<engine::Toggle>();
    auto* mark = SceneObject::CreateUI("Checkmark", object->transform())->AddComponent<Image>();
    toggle->SetGraphic(mark);
    // A new event counts as a left click: the first click below switches the toggle although no
    // button was set.
    PointerEventData click;

    engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(object, click);
    EXPECT_FALSE(toggle->isOn());
    // The check mark is hidden through its renderer's alpha, while the image itself stays enabled.
    EXPECT_FLOAT_EQ(mark->canvasRenderer()->GetAlpha(), 0.0f);

    click.button = engine::PointerButton::Right;  // only the left button switches it
    engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(object, click);
    EXPECT_FALSE(toggle->isOn());

    click.button = engine::PointerButton::Left;
    // The group sits on the toggle's own object, and counts just like one on a parent.
    object->AddComponent<engine::CanvasGroup>()->SetInteractable(false);
    engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(object, click);
    EXPECT_FALSE(toggle->isOn());  // a group above makes it unusable

    object->GetComponent<engine::CanvasGroup>()->SetInteractable(true);
    engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(object, click);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(mark->canvasRenderer()->GetAlpha(), 1.0f);
}

// ---- Slider and scrollbar -----------------------------------------------------------------------

TEST_F(ControlsTest, ASliderKeepsItsValueInRangeAndNotifiesOnChange) {
    auto* slider = New<engine::Slider>();
    // Widens the range to 0 to 100 and leaves the minimum at its default of 0.
    slider->SetMaxValue(100.0f);
    Heard<float> heard;
    slider->onValueChanged().Add([&heard](float v) { heard(v); });
    struct Case {
        const char* what;
        float set;
        bool whole;
        // The value after the call, which is also the value the listeners must be told.
        float kept;
        bool notified;
    };
    // The order of the cases matters, as the slider keeps its value between them. The second is
    // silent because the first left 40, and not-a-number is silent because -3 had already brought
    // the value to the minimum.
    const Case cases[] = {
        {"inside the range", 40.0f, false, 40.0f, true},
        {"the same again", 40.0f, false, 40.0f, false},
        {"above the maximum", 250.0f, false, 100.0f, true},
        {"below the minimum", -3.0f, false, 0.0f, true},
        {"not a number counts as the minimum", std::numeric_limits<float>::quiet_NaN(), false, 0.0f,
         false},
        {"whole numbers round", 12.6f, true, 13.0f, true},
    };
    for (const Case& c : cases) {
        slider->SetWholeNumbers(c.whole);
        // Cleared after the whole-number setting is applied, so that only what SetValue sends is
        // counted.
        heard.values.clear();
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.kept) << c.what;
        // The listener gets the kept value and not the one passed in: 250 is heard as 100.
        EXPECT_EQ(heard.values, c.notified ? std::vector<float>{c.kept} : std::vector<float>{})
            << c.what;
    }

    heard.values.clear();
    slider->SetValueWithoutNotify(50.0f);
    // 50 in a range of 0 to 100 is half of the way.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    // Narrowing the range can change the value: 50 lies above 20, so it is cut and the listeners
    // hear of it, although SetValue was not called.
    slider->SetMaxValue(20.0f);  // the value follows the new bound, with a notification
    EXPECT_FLOAT_EQ(slider->value(), 20.0f);
    EXPECT_EQ(heard.values, std::vector<float>{20.0f});
}

TEST_F(ControlsTest, SliderAndScrollbarPlaceTheirRectanglesAlongTheirDirection) {
    SceneObject* object = SceneObject::CreateUI("Slider");
    auto* slider = object->AddComponent<engine::Slider>();
    auto* fill =
        SceneObject::CreateUI("Fill", object->transform())->GetComponent<engine::RectTransform>();
    auto* handle =
        SceneObject::CreateUI("Handle", object->transform())->GetComponent<engine::RectTransform>();
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    slider->SetValue(0.25f);
    // In the default direction, with the default range of 0 to 1, the fill reaches from the left
    // edge to the value and the handle stands at the value.
    EXPECT_EQ(fill->anchorMin().x, 0.0f);
    EXPECT_EQ(fill->anchorMax().x, 0.25f);
    EXPECT_EQ(handle->anchorMin().x, 0.25f);
    slider->SetDirection(engine::SlideDirection::TopToBottom);
    // From top to bottom the fill hangs from the upper edge, so it covers 1 - 0.25 = 0.75 up to 1.
    EXPECT_EQ(fill->anchorMin().y, 0.75f);
    EXPECT_EQ(fill->anchorMax().y, 1.0f);

    auto* scrollbar = object->AddComponent<engine::Scrollbar>();
    // The scrollbar takes over the slider's handle. The slider is not changed after this, so only
    // the scrollbar moves it.
    scrollbar->SetHandleRect(handle);
    scrollbar->SetSize(0.5f);
    // Five steps have four gaps between them, so they lie 1 / (5 - 1) = 0.25 apart.
    scrollbar->SetNumberOfSteps(5);  // 0, 0.25, 0.5, 0.75, 1
    Heard<float> heard;
    scrollbar->onValueChanged().Add([&heard](float v) { heard(v); });
    // 0.6 * 4 = 2.4 rounds to step 2, which is 0.5.
    scrollbar->SetValue(0.6f);
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.5f);
    // The handle has half of the track left to move in, so it starts at 0.5 * (1 - 0.5) = 0.25 and
    // ends half a track later.
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.25f);  // the handle covers half of the track
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.75f);
    // 0.55 * 4 = 2.2 also rounds to step 2, so the listener is not called. The 7 after it is cut
    // to 1, which is a change.
    scrollbar->SetValue(0.55f);  // the same step: nothing changes
    scrollbar->SetValue(7.0f);
    EXPECT_EQ(heard.values, (std::vector<float>{0.5f, 1.0f}));
}

// ---- Drop-down ----------------------------------------------------------------------------------

TEST_F(ControlsTest, ADropdownKeepsItsIndexWithinItsOptions) {
    SceneObject* object = SceneObject::CreateUI("Dropdown");
    auto* dropdown = object->AddComponent<engine::Dropdown>();
    auto* caption =
        SceneObject::CreateUI("Label", object->transform())->AddComponent<engine::Text>();
    // The caption is set while there are no options yet; it then follows the value through all the
    // calls below.
    dropdown->SetCaptionText(caption);
    dropdown->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
    Heard<int> heard;
    dropdown->onValueChanged().Add([&heard](int v) { heard(v); });

    dropdown->SetValue(5);  // three options: the last one
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text(), "High");
    dropdown->SetValue(2);  // already there
    dropdown->SetValue(-4);
    EXPECT_EQ(dropdown->value(), 0);
    // Two notifications for three calls, each with the index after it was cut to the range: 5 is
    // heard as 2 and -4 as 0.
    EXPECT_EQ(heard.values, (std::vector<int>{2, 0}));

    dropdown->ClearOptions();  // nothing to choose: nothing chosen, silently
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(caption->text(), "");
    // Without options every index is refused and the value stays at -1, again without a
    // notification; the count below still holds only the earlier two.
    dropdown->SetValue(1);
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(heard.values.size(), 2u);
}

TEST_F(ControlsTest, TheRichDropdownShowsItsChoiceInARichText) {
    SceneObject* object = SceneObject::CreateUI("Dropdown");
    auto* dropdown = object->AddComponent<engine::RichDropdown>();
    auto* caption =
        SceneObject::CreateUI("Label", object->transform())->AddComponent<engine::RichText>();
    dropdown->SetCaptionText(caption);
    dropdown->AddOptions(std::vector<std::string>{"<b>One</b>", "Two"});
    // Leaving out the notification concerns the listeners only; the caption changes all the same.
    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(caption->text(), "Two");
    dropdown->SetValue(0);
    // The parsed text is what remains once the tags are taken out, so the option's markup was
    // understood and not shown.
    EXPECT_EQ(caption->GetParsedText(), "One");
    // The rich control is a type of its own and not a kind of Dropdown, so code that looks for the
    // plain one does not find it.
    EXPECT_EQ(object->GetComponent<engine::Dropdown>(), nullptr);  // not the plain control
}

// ---- Input field --------------------------------------------------------------------------------

TEST_F(ControlsTest, AnInputFieldKeepsItsLimitAndTellsChangesAndTheEndOfAnEdit) {
    SceneObject* object = SceneObject::CreateUI("Name");
    auto* field = object->AddComponent<engine::InputField>();
    auto* shown = SceneObject::CreateUI("Text", object->transform())->AddComponent<engine::Text>();
    auto* placeholder =
        SceneObject::CreateUI("Placeholder", object->transform())->AddComponent<engine::Text>();
    field->SetTextComponent(shown);
    field->SetPlaceholder(placeholder);
    // The limit holds for text set by code as well as for text that is appended.
    field->SetCharacterLimit(4);
    std::vector<std::string> changed;
    std::vector<std::string> ended;
    field->onValueChanged().Add([&changed](const std::string& t) { changed.push_back(t); });
    field->onEndEdit().Add([&ended](const std::string& t) { ended.push_back(t); });
    EXPECT_TRUE(placeholder->enabled());

    // In UTF-8 each of the two Chinese characters takes three bytes, so a limit counted in bytes
    // would cut inside the second one.
    field->SetText("小明abc");  // four characters, not four bytes
    EXPECT_EQ(field->text(), "小明ab");
    EXPECT_EQ(shown->text(), "小明ab");
    EXPECT_FALSE(placeholder->enabled());
    // Cutting comes before comparing: the new text becomes the same four characters as before, so
    // there is no notification.
    field->SetText("小明abX");  // the same once cut
    // Append works only while the field has the focus, so this leaves no trace in the list of
    // changes.
    field->Append("typed while not focused");
    EXPECT_EQ(changed, std::vector<std::string>{"小明ab"});

    // Emptying the field is a change too, and appears in the list as an empty string.
    field->SetText("");
    PointerEventData click;
    engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(object, click);
    // The appends below depend on the focus that the click gave, so the test stops here if there
    // is none.
    ASSERT_TRUE(field->isFocused());
    field->Append("Li");
    // Two characters are there already, so only the first two of these three still fit.
    field->Append("Lei");
    EXPECT_EQ(field->text(), "LiLe");
    field->DeactivateInputField();
    // Ending is told once for each edit: a second call on a field without focus does nothing.
    field->DeactivateInputField();  // no edit to end
    EXPECT_EQ(changed, (std::vector<std::string>{"小明ab", "", "Li", "LiLe"}));
    EXPECT_EQ(ended, std::vector<std::string>{"LiLe"});

    // A read-only field can still be focused, but it ignores what is typed.
    field->SetReadOnly(true);
    field->ActivateInputField();
    field->Append("x");
    object->SetActive(false);  // leaving ends the edit
    EXPECT_EQ(field->text(), "LiLe");
    // The end of the edit is told even though the text did not change, so the same text is heard
    // twice.
    EXPECT_EQ(ended, (std::vector<std::string>{"LiLe", "LiLe"}));

    // Set while the object is inactive and before the next attempt, which must fail on this
    // setting and not on a lack of activity.
    field->SetInteractable(false);
    object->SetActive(true);
    field->ActivateInputField();
    EXPECT_FALSE(field->isFocused());
}

// ---- Pointer events -----------------------------------------------------------------------------

// Records the clicks it gets, with their dragging flag.
class ClickRecorder : public engine::Component, public engine::IPointerClickHandler {
public:
    // Notes the click before it may throw, so that a failing recorder still shows that it was
    // reached.
    void OnPointerClick(PointerEventData& eventData) override {
        clicks.push_back(eventData.dragging);
        if (fails) throw std::runtime_error("recorder failed");
    }
    std::vector<bool> clicks;
    bool fails = false;
};

TEST_F(ControlsTest, AClickReachesEveryEnabledClickHandlerOfTheObject) {
    SceneObject* parent = SceneObject::CreateUI("Row");
    auto* onParent = parent->AddComponent<ClickRecorder>();
    SceneObject* object = SceneObject::CreateUI("Item", parent->transform());
    auto* button = object->AddComponent<engine::Button>();
    auto* first = object->AddComponent<ClickRecorder>();
    auto* second = object->AddComponent<ClickRecorder>();
    auto* disabled = object->AddComponent<ClickRecorder>();
    disabled->SetEnabled(false);
    int buttonClicks = 0;
    button->onClick().Add([&buttonClicks] { ++buttonClicks; });
    // The failing handler comes before the other recorder, so the test shows that the exception is
    // held back there and the delivery goes on.
    first->fails = true;

    PointerEventData click;
    // The flag is passed along to the handlers as it is; Execute does not hold back a click
    // because of it, and the button counts it too.
    click.dragging = true;
    // The result tells that the object had a handler for the event, even though one of them threw.
    EXPECT_TRUE(engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(object, click));
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(first->clicks, std::vector<bool>{true});
    EXPECT_EQ(second->clicks, std::vector<bool>{true});  // after the one that threw
    EXPECT_TRUE(disabled->clicks.empty());
    EXPECT_TRUE(onParent->clicks.empty());  // delivery to an object goes no further up
    EXPECT_TRUE(log->Contains("Exception in OnPointerClick"));

    // Up the hierarchy: the first object that handles clicks takes them all.
    SceneObject* leaf = SceneObject::CreateUI("Icon", object->transform());
    click.dragging = false;
    // The leaf has no handler, so the search goes up to the item and returns the object that took
    // the click. The row above it also handles clicks, but is not reached.
    EXPECT_EQ(engine::ExecuteEvents::ExecuteHierarchy<engine::IPointerClickHandler>(leaf, click),
              object);
    EXPECT_EQ(second->clicks, (std::vector<bool>{true, false}));
    // No object from the leaf upwards handles this event, not even the one with the button, so the
    // search ends with null.
    EXPECT_EQ(engine::ExecuteEvents::GetEventHandler<engine::IPointerDownHandler>(leaf), nullptr);
    // Execute looks at the given object only, so the same leaf that found a handler above gets
    // false here.
    EXPECT_FALSE(engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(leaf, click));
}

// ---- Templates ----------------------------------------------------------------------------------

TEST_F(ControlsTest, TemplatesCarryTheControlsWithTheEnginesFieldNames) {
    // References name an object and a component type, and may point to objects that come later in
    // the list. Several values are stored out of range on purpose, to show that loading applies
    // the same rules as the setters.
    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Form", "rectTransform": {},
         "components": [
           {"type": "engine.Slider", "fields": {"m_Interactable": false, "m_MinValue": 10,
             "m_MaxValue": 20, "m_WholeNumbers": true, "m_Value": 99,
             "m_FillRect": {"object": "Fill", "component": "engine.RectTransform"}}},
           {"type": "engine.Scrollbar", "fields": {"m_Value": 0.4, "m_Size": 3,
             "m_NumberOfSteps": 3}},
           {"type": "engine.Toggle", "fields": {"m_IsOn": false,
             "graphic": {"object": "Fill", "component": "engine.Image"}}},
           {"type": "engine.Dropdown", "fields": {"m_Value": 4,
             "m_CaptionText": {"object": "Label", "component": "engine.Text"},
             "m_Options": {"m_Options": [{"m_Text": "A", "m_Image": null}, {"m_Text": "B"}]}}},
           {"type": "engine.RichInputField", "fields": {"m_CharacterLimit": 3, "m_Text": "abcdef",
             "m_TextComponent": {"object": "Rich", "component": "engine.RichText"}}}]},
        {"name": "Fill", "parent": 0, "rectTransform": {},
         "components": [{"type": "engine.Image"}]},
        {"name": "Label", "parent": 0, "rectTransform": {},
         "components": [{"type": "engine.Text", "fields": {
           "m_FontData": {"m_FontSize": 28, "m_FontStyle": 1, "m_Alignment": 4,
                          "m_RichText": false}}}]},
        {"name": "Rich", "parent": 0, "rectTransform": {},
         "components": [{"type": "engine.RichText", "fields": {"m_fontSize": 24.5,
           "m_isRichText": false}}]}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "Form", nullptr);
    ASSERT_NE(asset, nullptr);
    SceneObject* form = engine::Instantiate(*asset);
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(log->Texts());

    const auto* slider = form->GetComponent<engine::Slider>();
    EXPECT_FALSE(slider->interactable());
    EXPECT_FLOAT_EQ(slider->value(), 20.0f);  // stored out of range: kept within
    EXPECT_EQ(slider->fillRect(), form->transform()->Find("Fill"));
    // The fill is placed while loading, with no frame run: (20 - 10) / (20 - 10) = 1, the full
    // width.
    EXPECT_EQ(slider->fillRect()->anchorMax().x, 1.0f);
    const auto* scrollbar = form->GetComponent<engine::Scrollbar>();
    // Three steps lie at 0, 0.5 and 1; 0.4 * 2 = 0.8 rounds to step 1, which is 0.5.
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.5f);
    // The stored size of 3 is cut to the whole track.
    EXPECT_FLOAT_EQ(scrollbar->size(), 1.0f);
    const auto* toggle = form->GetComponent<engine::Toggle>();
    EXPECT_FALSE(toggle->isOn());
    // A toggle stored as off hides its graphic when it is loaded, without a first click.
    EXPECT_FLOAT_EQ(toggle->graphic()->canvasRenderer()->GetAlpha(), 0.0f);
    const auto* dropdown = form->GetComponent<engine::Dropdown>();
    // The stored index is 4, but there are two options, so the last one is chosen and the caption
    // shows its text.
    EXPECT_EQ(dropdown->value(), 1);
    ASSERT_EQ(dropdown->options().size(), 2u);
    EXPECT_EQ(dropdown->captionText()->text(), "B");
    const auto* label = dropdown->captionText();
    EXPECT_EQ(label->fontSize(), 28);
    // The stored numbers stand for enum values: style 1 is bold and alignment 4 is the middle
    // centre.
    EXPECT_EQ(label->fontStyle(), engine::FontStyle::Bold);
    EXPECT_EQ(label->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(label->supportRichText());
    const auto* field = form->GetComponent<engine::RichInputField>();
    // The limit of 3 cuts the stored six characters, and the text component shows the cut text.
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->textComponent()->text(), "abc");
    EXPECT_FLOAT_EQ(field->textComponent()->fontSize(), 24.5f);
}

}  // namespace
