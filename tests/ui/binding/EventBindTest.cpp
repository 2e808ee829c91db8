/*
 * Builds a panel with an event table on its root and, in nearly every test, the binds on its child
 * Bound, then clicks, changes a control or toggles a bind and compares the text lines that arrive.
 * Control runs from the click or change through the bind to the table's event, and on to recording
 * handlers that append to the shared `raised`. MakeEvents, or Make followed by Listen, has to come
 * before the action, as the handlers are subscribed there. `raised` and the logged errors pile up
 * over a test, so the loops empty `raised` before building the next case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BindingTestSupport.h"
#include "ValueBindSupport.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/binding/UIDataBindChange.h"
#include "ui/binding/UIEventBaseHelper.h"
#include "ui/binding/UIEventBinds.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::SceneObject;

// The event table of every test: one event of each parameter list the binds raise with.
const Json kEvents = {
    {"u_EventClick", {{"m_EventName", "u_EventClick"}, {"AllEventParamType", Json::array()}}},
    {"u_EventPick", {{"m_EventName", "u_EventPick"}, {"AllEventParamType", {4}}}},
    {"u_EventName", {{"m_EventName", "u_EventName"}, {"AllEventParamType", {3}}}},
    {"u_EventPointer", {{"m_EventName", "u_EventPointer"}, {"AllEventParamType", {1}}}},
    {"u_EventOn", {{"m_EventName", "u_EventOn"}, {"AllEventParamType", {2}}}},
    {"u_EventValue", {{"m_EventName", "u_EventValue"}, {"AllEventParamType", {5}}}},
    {"u_EventActive", {{"m_EventName", "u_EventActive"}, {"AllEventParamType", {15, 2}}}},
};

// What the handlers record; it outlives the player, whose end still disables the binds.
struct RaisedHolder {
    Lines raised;
    // Only the address is kept. The record belongs to whoever made the click, and the one in Click
    // is gone once Click returns, so a test that looks at this pointer makes its own record.
    engine::PointerEventData* pointer = nullptr;
};

// Listing RaisedHolder before ValueBindTest is what makes it last: bases are destroyed in reverse
// order, and members of the class itself go even earlier. With `raised` as a plain member, a bind
// disabled during teardown would push into a destroyed list.
class EventBindTest : private RaisedHolder, public ValueBindTest {
protected:
    // Panel with the event table, and Bound with `components`; every raise is recorded in `raised`
    // as the event's name and its arguments' text.
    void MakeEvents(const Json& components) {
        ASSERT_NE(
            Make({}, components,
                 Json::array({Component("LumoBind.UIBindEventTable", {{"m_EventDic", kEvents}})})),
            nullptr);
        table = At<UIBindEventTable>(panel, "");
        // Subscribing follows the build, so whatever the binds raise while the panel comes up goes
        // unrecorded, such as the first enabling of an active bind.
        Listen(*table);
    }
    // Each lookup is dereferenced at once, so the table must already hold the seven names of
    // kEvents. The template arguments have to agree with the event's type numbers: u_EventPick
    // carries 4 and takes std::int32_t, u_EventActive carries 15 and 2 and takes SceneObject* and
    // bool. With other types the helper logs an error and adds nothing.
    void Listen(UIBindEventTable& events) {
        const auto note = [this](std::string line) { raised.push_back(std::move(line)); };
        UIEventBaseHelper::AddEvent(*events.FindEvent("u_EventClick"), [note] { note("click"); });
        UIEventBaseHelper::AddEvent<std::int32_t>(
            *events.FindEvent("u_EventPick"),
            [note](std::int32_t value) { note("pick " + std::to_string(value)); });
        UIEventBaseHelper::AddEvent<std::string>(
            *events.FindEvent("u_EventName"),
            [note](const std::string& value) { note("name " + value); });
        UIEventBaseHelper::AddEvent<bool>(*events.FindEvent("u_EventOn"), [note](bool value) {
            note(value ? "on true" : "on false");
        });
        UIEventBaseHelper::AddEvent<float>(*events.FindEvent("u_EventValue"), [note](float value) {
            // Whole tenths keep the float's decimals out of the expected text: 0.5 times 10 is 5,
            // recorded as "value 5".
            note("value " + std::to_string(static_cast<int>(value * 10)));
        });
        UIEventBaseHelper::AddEvent<SceneObject*, bool>(
            *events.FindEvent("u_EventActive"), [note](SceneObject* object, bool enabled) {
                note("active " + object->name() + (enabled ? " true" : " false"));
            });
        UIEventBaseHelper::AddEvent<engine::Value>(
            *events.FindEvent("u_EventPointer"), [this, note](const engine::Value& value) {
                pointer = value.GetPointer<engine::PointerEventData>();
                note("pointer");
            });
    }
    template <class Bind>
    void Click(Bind* bind, bool dragging = false) {
        engine::PointerEventData click;
        click.dragging = dragging;
        bind->OnPointerClick(click);
    }

    using RaisedHolder::pointer;
    using RaisedHolder::raised;
    // Belongs to the panel of the latest MakeEvents and is replaced by the next one. Calling its
    // InitEventTable repeats the walk that gives binds their events.
    UIBindEventTable* table = nullptr;
};

TEST_F(EventBindTest, ClickBindsRaiseTheirEventWithTheirParameter) {
    MakeEvents({Component("LumoBind.UIEventBindClick", {{"m_EventName", "u_EventClick"}}),
                Component("LumoBind.UIEventBindClickInt",
                          {{"m_EventName", "u_EventPick"}, {"m_ExtraParam", 3}}),
                Component("LumoBind.UIEventBindClickString",
                          {{"m_EventName", "u_EventName"}, {"m_ExtraParam", "shop"}})});
    // One click reaches every click handler of the object.
    engine::PointerEventData click;
    engine::ExecuteEvents::Execute<engine::IPointerClickHandler>(
        panel->transform()->Find("Bound")->sceneObject(), click);
    // The lines follow the order in which the components were listed; 3 and shop are the
    // m_ExtraParam values set above.
    EXPECT_EQ(raised, (Lines{"click", "pick 3", "name shop"}));
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(EventBindTest, APointerDataBindRaisesWithTheRecordOfTheClick) {
    MakeEvents(
        {Component("LumoBind.UIEventBindClickPointerData", {{"m_EventName", "u_EventPointer"}})});
    engine::PointerEventData click;
    Bound<UIEventBindClickPointerData>()->OnPointerClick(click);
    EXPECT_EQ(raised, Lines{"pointer"});
    // Equal addresses mean that the handler got the caller's record itself and not a copy.
    EXPECT_EQ(pointer, &click);
}

TEST_F(EventBindTest, ClicksOfAControlThatIsOffOrThatEndADragAreIgnoredWhenAsked) {
    struct Case {
        const char* what;
        bool interactable;
        bool skipWhenDrag;
        bool dragging;
        // Follows interactable && !(skipWhenDrag && dragging). A drag with the skip flag gives
        // true && !true, so no raise; without the flag it gives true && !false, so one raise.
        bool raises;
    };
    const Case cases[] = {
        {"not interactable", false, false, false, false},
        {"not interactable, dragging", false, true, true, false},
        {"a drag skipped", true, true, true, false},
        {"a drag not skipped", true, false, true, true},
        {"a plain click", true, true, false, true},
    };
    for (const Case& c : cases) {
        raised.clear();
        MakeEvents({Component("engine.Selectable", {{"m_Interactable", c.interactable}}),
                    Component("LumoBind.UIEventBindClick", {{"m_EventName", "u_EventClick"},
                                                            {"m_SkipWhenDrag", c.skipWhenDrag}})});
        Click(Bound<UIEventBindClick>(), c.dragging);
        EXPECT_EQ(raised.size(), c.raises ? 1u : 0u) << c.what;
    }
    // Without a selectable every click raises.
    raised.clear();
    MakeEvents({Component("LumoBind.UIEventBindClick", {{"m_EventName", "u_EventClick"}})});
    // A bind alone on its object has no selectable to ask, and that null must count as clickable.
    EXPECT_EQ(Bound<UIEventBindClick>()->Selectable(), nullptr);
    Click(Bound<UIEventBindClick>());
    Click(Bound<UIEventBindClick>());
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(EventBindTest, ABindOnAnEventOfOtherParametersLogsTheMismatchAndCallsNothing) {
    // The bind names u_EventClick, but that event takes no parameters and the bind raises with an
    // int.
    MakeEvents({Component("LumoBind.UIEventBindClickInt",
                          {{"m_EventName", "u_EventClick"}, {"m_ExtraParam", 3}})});
    Click(Bound<UIEventBindClickInt>());
    EXPECT_EQ(raised, Lines{});
    const Lines errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // A backward search from position 0 can match at the start alone, so this is a prefix check.
    // The rest of the message is left open.
    EXPECT_EQ(errors[0].rfind("调用 当前事件 u_EventClick 参数不一致", 0), 0u) << errors[0];
}

TEST_F(EventBindTest, ValueChangeBindsRaiseWhileEnabledWithTheNewValue) {
    MakeEvents({Component("engine.Toggle", {{"m_IsOn", false}}),
                Component("LumoBind.UIEventBindToggle", {{"m_EventName", "u_EventOn"}})});
    auto* toggle = Bound<engine::Toggle>();
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    // The toggle lives on and changes once more, from off to on, so a missing third line is down
    // to the disabled bind and not to an unchanged value.
    Bound<UIEventBindToggle>()->SetEnabled(false);
    toggle->SetIsOn(true);
    EXPECT_EQ(raised, (Lines{"on true", "on false"}));

    const Json twoOptions = {
        {"m_Options", {{"m_Options", {{{"m_Text", "a"}}, {{"m_Text", "b"}}}}}}};
    struct Case {
        const char* element;
        Json elementFields;
        const char* bind;
        const char* event;
        std::function<void(SceneObject*)> change;
        const char* raises;
    };
    const Case cases[] = {
        {"engine.Dropdown", twoOptions, "LumoBind.UIEventBindDropdown", "u_EventPick",
         [](SceneObject* o) { o->GetComponent<engine::Dropdown>()->SetValue(1); }, "pick 1"},
        {"engine.RichDropdown", twoOptions, "LumoBind.UIEventBindDropdownRich", "u_EventPick",
         [](SceneObject* o) { o->GetComponent<engine::RichDropdown>()->SetValue(1); }, "pick 1"},
        {"engine.InputField", Json::object(), "LumoBind.UIEventBindInputField", "u_EventName",
         [](SceneObject* o) { o->GetComponent<engine::InputField>()->SetText("hi"); }, "name hi"},
        {"engine.RichInputField", Json::object(), "LumoBind.UIEventBindInputFieldRich",
         "u_EventName",
         [](SceneObject* o) { o->GetComponent<engine::RichInputField>()->SetText("hi"); },
         "name hi"},
        {"engine.InputField", Json::object(), "LumoBind.UIEventBindInputFieldEnd", "u_EventName",
         [](SceneObject* o) {
             // The end bind is driven through a whole edit: the field is activated, gets its text
             // and is deactivated. The three steps must give one line with the finished text, so
             // an additional raise for the append would fail the case.
             auto* field = o->GetComponent<engine::InputField>();
             field->ActivateInputField();
             field->Append("yo");
             field->DeactivateInputField();
         },
         "name yo"},
        {"engine.RichInputField", Json::object(), "LumoBind.UIEventBindInputFieldEndRich",
         "u_EventName",
         [](SceneObject* o) {
             auto* field = o->GetComponent<engine::RichInputField>();
             field->ActivateInputField();
             field->Append("yo");
             field->DeactivateInputField();
         },
         "name yo"},
        {"engine.Slider", Json::object(), "LumoBind.UIEventBindSlider", "u_EventValue",
         [](SceneObject* o) { o->GetComponent<engine::Slider>()->SetValue(0.5f); }, "value 5"},
        {"engine.Scrollbar", Json::object(), "LumoBind.UIEventBindScrollbar", "u_EventValue",
         [](SceneObject* o) { o->GetComponent<engine::Scrollbar>()->SetValue(0.5f); }, "value 5"},
    };
    for (const Case& c : cases) {
        raised.clear();
        MakeEvents(
            {Component(c.element, c.elementFields), Component(c.bind, {{"m_EventName", c.event}})});
        c.change(panel->transform()->Find("Bound")->sceneObject());
        EXPECT_EQ(raised, Lines{c.raises}) << c.bind;
    }
    // Checked once after the loop: errors add up over the test, so one from any case would show
    // here.
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(EventBindTest, AValueChangeBindWithoutItsElementLogsWhenEnabledAndListensToNothing) {
    MakeEvents({Component("LumoBind.UIEventBindSlider", {{"m_EventName", "u_EventValue"}})});
    EXPECT_EQ(Errors(), Lines{"Bound 没有找到要监听的UI组件 请检查"});
    auto* bind = Bound<UIEventBindSlider>();
    bind->SetEnabled(false);
    bind->SetEnabled(true);
    // Turning the bind off logs nothing and turning it on repeats the search for the slider: one
    // error from the build plus one from here makes two.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(raised, Lines{});
}

TEST_F(EventBindTest, AValueChangeBindDestroyedBeforeItsElementLeavesNoListener) {
    MakeEvents({Component("engine.Toggle"),
                Component("LumoBind.UIEventBindToggle", {{"m_EventName", "u_EventOn"}})});
    // The bind goes first while the toggle lives on, so its teardown has to take the listener off
    // the toggle before this call returns.
    engine::Object::DestroyImmediate(Bound<UIEventBindToggle>());
    Bound<engine::Toggle>()->SetIsOn(false);  // would call into the destroyed bind
    EXPECT_EQ(raised, Lines{});
}

TEST_F(EventBindTest, AnActiveBindRaisesItsObjectAndWhetherItIsEnabled) {
    MakeEvents({Component("LumoBind.UIEventBindActive", {{"m_EventName", "u_EventActive"}})});
    auto* bind = Bound<UIEventBindActive>();
    // The build enabled the bind before the handlers were attached, so the first recorded line is
    // the one for turning it off.
    bind->SetEnabled(false);
    bind->SetEnabled(true);
    EXPECT_EQ(raised, (Lines{"active Bound false", "active Bound true"}));
}

TEST_F(EventBindTest, AnActiveBindWithoutItsEventYetRaisesNothingWhenEnabled) {
    // Before the event table on its object, the bind is enabled before the table's walk.
    ASSERT_NE(Make({}, Json::array(),
                   Json::array(
                       {Component("LumoBind.UIEventBindActive", {{"m_EventName", "u_EventActive"}}),
                        Component("LumoBind.UIBindEventTable", {{"m_EventDic", kEvents}})})),
              nullptr);
    EXPECT_EQ(Warnings(), Lines{}) << "nothing raised, not even to no handler";
    // MakeEvents puts nothing but the table on the root, and here a bind has to stand before it,
    // so lookup and subscription are done by hand.
    table = At<UIBindEventTable>(panel, "");
    Listen(*table);
    // The table has walked by now and given the bind its event, so the component that was silent
    // when first enabled does raise on being disabled.
    At<UIEventBindActive>(panel, "")->SetEnabled(false);
    EXPECT_EQ(raised, Lines{"active Panel(Clone) false"});
}

TEST_F(EventBindTest, AChangeDataValueBindRaisesAfterTheChangeBindWrote) {
    MakeEvents(
        {Component("LumoBind.UIDataBindChange"),
         Component("LumoBind.UIEventBindChangeDataValue", {{"m_EventName", "u_EventClick"}})});
    player.StepFrames(1);  // the start step subscribes
    auto* change = Bound<UIDataBindChange>();
    ASSERT_EQ(Bound<UIEventBindChangeDataValue>()->DataBindChange(), change);
    change->ChangeDataValue();
    EXPECT_EQ(raised, Lines{}) << "no presets: nothing written, nothing raised";
    // One default entry is enough for the change to count as written, and the raise comes within
    // the same call.
    change->m_Datas.emplace_back();
    change->ChangeDataValue();
    EXPECT_EQ(raised, Lines{"click"});
    // Once destroyed the bind no longer listens.
    engine::Object::DestroyImmediate(Bound<UIEventBindChangeDataValue>());
    change->ChangeDataValue();
    EXPECT_EQ(raised, Lines{"click"});
}

TEST_F(EventBindTest, AMissingEventLogsOncePerWalkAndAReplacedOneIsFoundByTheNextWalk) {
    MakeEvents({Component("LumoBind.UIEventBindClick", {{"m_EventName", "u_EventGone"}})});
    const Lines missing = {"Bound没找到这个事件 u_EventGone 请检查配置"};
    EXPECT_EQ(Errors(), missing);
    // The build made the first walk, so after this second one the same error stands twice in the
    // log.
    table->InitEventTable();
    EXPECT_EQ(Errors(), (Lines{missing[0], missing[0]}));
    Click(Bound<UIEventBindClick>());
    EXPECT_EQ(raised, Lines{});

    // A bind whose table went, moved under another table with an event of the same name: the
    // next walk finds the new event.
    MakeEvents({Component("LumoBind.UIEventBindClick", {{"m_EventName", "u_EventClick"}})});
    SceneObject* first = panel;
    auto* bind = Bound<UIEventBindClick>();
    // Kept to compare addresses. The event may go with its table below, so nothing dereferences
    // it.
    UIEventBase* before = bind->UIEvent();
    // The second panel is built while the first table still exists, so the new event cannot happen
    // to get the old one's address and fail the inequality below by chance.
    MakeEvents({});
    engine::Object::DestroyImmediate(At<UIBindEventTable>(first, ""));
    bind->transform()->SetParent(panel->transform());
    raised.clear();
    // Finds the moved bind under this table and replaces its event. The handlers Listen added
    // earlier stay subscribed, or the last click would leave no line.
    table->InitEventTable();
    EXPECT_NE(bind->UIEvent(), before);
    EXPECT_EQ(bind->UIEvent(), table->FindEvent("u_EventClick"));
    Click(bind);
    EXPECT_EQ(raised, Lines{"click"});
}

}  // namespace
}  // namespace bindingtest
