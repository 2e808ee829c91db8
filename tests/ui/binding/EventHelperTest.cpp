/*
 * Exercises the event helpers, the registry of event classes and the parameter holder without
 * building a panel. A list of parameter types leads through the registry to a new event; the typed
 * helpers then subscribe, raise or unsubscribe on it when the call's own types match that list,
 * and otherwise reach no handler and log one error. Where a table of cases checks the logged
 * errors case by case, its loop clears the log first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "BindingTestSupport.h"
#include "engine/core/SceneObject.h"
#include "ui/binding/UIBindParamVo.h"
#include "ui/binding/UIEventBaseHelper.h"
#include "ui/binding/UIEventRegistry.h"

namespace bindingtest {
namespace {

using namespace LumoBind;
using engine::Value;
using T = EUIEventParamType;
using Types = std::vector<EUIEventParamType>;

// --- Creation from a list of parameter types ----------------------------------------------------

struct CreateCase {
    const char* what;
    Types types;
    std::function<bool(UIEventBase&)> isClass;  // none: no event is created
    Lines errors;
};

// The cast succeeds for Event and classes derived from it; an event made for another parameter
// list is an unrelated class and gives null.
template <class Event>
std::function<bool(UIEventBase&)> Is() {
    return [](UIEventBase& e) { return dynamic_cast<Event*>(&e) != nullptr; };
}

const std::string kCreationFailed = "u_EventPick 动态创建泛型事件 失败 请检查原因";

TEST_F(BindingTest, EventsAreCreatedFromTheirParameterTypes) {
    // The two failures differ in their logs: a list with no registered class logs the creation
    // error alone, while six types first log the limit of five and then the same creation error.
    // The value 40 logs too, yet still gives an event, of the class for Int.
    const CreateCase cases[] = {
        {"no types", {}, Is<UIEventP0>(), {}},
        {"Int", {T::Int}, Is<UIEventP1<std::int32_t>>(), {}},
        {"String", {T::String}, Is<UIEventP1<std::string>>(), {}},
        {"Object", {T::Object}, Is<UIEventP1<Value>>(), {}},
        {"Float", {T::Float}, Is<UIEventP1<float>>(), {}},
        {"Bool", {T::Bool}, Is<UIEventP1<bool>>(), {}},
        {"SceneObject, Bool",
         {T::SceneObject, T::Bool},
         Is<UIEventP2<engine::SceneObject*, bool>>(),
         {}},
        {"a value outside the enumeration counts as Int",
         {static_cast<T>(40)},
         Is<UIEventP1<std::int32_t>>(),
         {"没有实现这个新类型 40"}},
        {"no class registered", {T::Double, T::Vector2}, nullptr, {kCreationFailed}},
        {"six types",
         Types(6, T::Int),
         nullptr,
         {"最高支持5个参数 如果还想支持就自己扩展 6", kCreationFailed}},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        const std::unique_ptr<UIEventBase> event =
            UIEventBaseHelper::CreatorUIEventBase("u_EventPick", c.types);
        EXPECT_EQ(Errors(), c.errors);
        // An empty function marks a case without an event. The checks further down dereference the
        // event, so the case ends here.
        if (!c.isClass) {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(c.isClass(*event));
        EXPECT_EQ(event->EventName(), "u_EventPick");
        // The list is kept as given: in the case with 40 the class is the one for Int, while the
        // stored entry remains 40.
        EXPECT_EQ(event->AllEventParamType, c.types);
    }
}

TEST_F(BindingTest, RegistrationsAddEventClassesForAsLongAsTheyLive) {
    const Types types = {T::Double, T::Vector2};
    {
        // The registration lasts as long as this object is in scope. The event is declared after
        // it and so destroyed before it.
        const UIEventClassRegistration<double, engine::Vector2> registration;
        const auto event = UIEventBaseHelper::CreatorUIEventBase("u_EventAim", types);
        using Aim = UIEventP2<double, engine::Vector2>;
        EXPECT_NE(dynamic_cast<Aim*>(event.get()), nullptr);
        {
            // A second registration of the same list, ending first, leaves the first in place.
            const UIEventClassRegistration<double, engine::Vector2> again;
        }
        // Asked after the inner object has ended: the end of one registration must not drop an
        // entry that another still needs.
        EXPECT_TRUE(UIEventClassRegistry::IsRegistered(types));
    }
    EXPECT_FALSE(UIEventClassRegistry::IsRegistered(types));
    EXPECT_EQ(UIEventBaseHelper::CreatorUIEventBase("u_EventAim", types), nullptr);
    EXPECT_TRUE(UIEventClassRegistry::IsRegistered(Types{}));
}

// --- Typed subscription and raising -------------------------------------------------------------

struct TypedCase {
    const char* what;
    std::function<bool(UIEventBase&)> act;  // whether it gave a handle or removed one
    // Compared with the complete logged line. Empty means that the call succeeds and logs nothing,
    // so it also decides whether the call is expected to reach the event.
    std::string error;                      // after the prefix and the event name
};

TEST_F(BindingTest, TypedHelpersForwardOnlyToTheirOwnClass) {
    const UIEventClassRegistration<std::int32_t, std::string> registration;
    // Lists the event's own types by their enumeration names, while the types of the call print in
    // short form: raising with an int and a float logs "int float" and then asks for "Int ,
    // String".
    const std::string kTips = "参数个数:2 , Int , String";
    const TypedCase cases[] = {
        {"raise with its types",
         [](UIEventBase& e) {
             UIEventBaseHelper::Invoke<std::int32_t, std::string>(e, 3, "x");
             return false;
         },
         ""},
        {"subscribe with its types",
         [](UIEventBase& e) {
             return static_cast<bool>(UIEventBaseHelper::AddEvent<std::int32_t, std::string>(
                 e, [](std::int32_t, const std::string&) {}));
         },
         ""},
        {"raise without parameters",
         [](UIEventBase& e) {
             UIEventBaseHelper::Invoke(e);
             return false;
         },
         "调用 当前事件 u_EventPick 参数不一致 请使用: " + kTips},
        {"raise with other types",
         [](UIEventBase& e) {
             UIEventBaseHelper::Invoke<std::int32_t, float>(e, 3, 1.0f);
             return false;
         },
         "调用 当前事件 u_EventPick 参数不一致 -- 当前使用参数: int float 请使用: " + kTips},
        {"subscribe without parameters",
         [](UIEventBase& e) { return static_cast<bool>(UIEventBaseHelper::AddEvent(e, [] {})); },
         "添加 当前事件 u_EventPick 参数不一致 请使用: " + kTips},
        {"subscribe with one type",
         [](UIEventBase& e) {
             return static_cast<bool>(
                 UIEventBaseHelper::AddEvent<std::int32_t>(e, [](std::int32_t) {}));
         },
         "添加 当前事件 u_EventPick 参数不一致 -- 当前使用参数: int 请使用: " + kTips},
        {"unsubscribe without parameters",
         [](UIEventBase& e) { return UIEventBaseHelper::RemoveEvent(e, UIEventHandleP0()); },
         "移除 当前事件 u_EventPick 参数不一致 请使用: " + kTips},
        {"unsubscribe a handle of other types",
         [](UIEventBase& e) {
             // The same two types in the other order are enough for a mismatch. The handle is
             // default-built, so the logged refusal rests on its types and not on what it was
             // subscribed to.
             return UIEventBaseHelper::RemoveEvent(e, UIEventHandleP2<std::string, std::int32_t>());
         },
         "移除 当前事件 u_EventPick 参数不一致 -- 当前使用参数: string int 请使用: " + kTips},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        const auto event =
            UIEventBaseHelper::CreatorUIEventBase("u_EventPick", {T::Int, T::String});
        ASSERT_NE(event, nullptr);
        Lines calls;
        // Added on the concrete class, past the helpers under test, so a raise is noticed even in
        // cases that subscribe nothing. The static_cast relies on the creation above returning
        // exactly this class for Int and String.
        static_cast<UIEventP2<std::int32_t, std::string>&>(*event).Add(
            [&](std::int32_t n, const std::string& s) { calls.push_back(std::to_string(n) + s); });
        // The call stands on the left so that it runs before `calls` is read. The matching raise
        // returns false but leaves "3x" in `calls`, the matching subscription returns true with
        // `calls` empty, and both count as reached.
        const bool reached = c.act(*event) || !calls.empty();
        EXPECT_EQ(reached, c.error.empty());
        EXPECT_EQ(Errors(), c.error.empty() ? Lines{} : Lines{c.error});
    }
}

TEST_F(BindingTest, TypedHelpersRaiseAndUnsubscribe) {
    auto event = UIEventBaseHelper::CreatorUIEventBase("u_EventClick", {});
    int calls = 0;
    const UIEventHandleP0 handle = UIEventBaseHelper::AddEvent(*event, [&] { ++calls; });
    UIEventBaseHelper::Invoke(*event);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(UIEventBaseHelper::RemoveEvent(*event, handle));
    auto picked = UIEventBaseHelper::CreatorUIEventBase("u_EventPick", {T::Int});
    std::int32_t seen = 0;
    const auto typed =
        UIEventBaseHelper::AddEvent<std::int32_t>(*picked, [&](std::int32_t n) { seen = n; });
    UIEventBaseHelper::Invoke<std::int32_t>(*picked, 8);
    EXPECT_EQ(seen, 8);
    EXPECT_TRUE(UIEventBaseHelper::RemoveEvent(*picked, typed));
    EXPECT_TRUE(Errors().empty());
}

// --- Parameter-type lists and names -------------------------------------------------------------

TEST_F(BindingTest, ParameterTypeListsCompareAndPrint) {
    const Types empty;
    const Types intString = {T::Int, T::String};
    const Types stringInt = {T::String, T::Int};
    EXPECT_TRUE(UIEventBaseHelper::ParamEquals(&empty, &empty));
    // A missing list differs from an empty one, whichever side it is on.
    EXPECT_FALSE(UIEventBaseHelper::ParamEquals(nullptr, &empty));
    EXPECT_FALSE(UIEventBaseHelper::ParamEquals(&empty, nullptr));
    EXPECT_TRUE(UIEventBaseHelper::ParamEquals(&intString, &intString));
    EXPECT_FALSE(UIEventBaseHelper::ParamEquals(&intString, &stringInt));
    EXPECT_FALSE(UIEventBaseHelper::ParamEquals(&intString, &empty));
    const UIEventP0 event;
    EXPECT_TRUE(UIEventBaseHelper::ParamEquals(event, &empty));

    // No list gives no text, while an empty list still gives the count 0. With entries, each one
    // appends its separator and name after the count.
    EXPECT_EQ(UIEventBaseHelper::GetAllParamTypeTips(nullptr), "");
    EXPECT_EQ(UIEventBaseHelper::GetAllParamTypeTips(&empty), "参数个数:0");
    EXPECT_EQ(UIEventBaseHelper::GetAllParamTypeTips(&intString), "参数个数:2 , Int , String");
    EXPECT_EQ(UIEventBaseHelper::GetAllParamTypeToString(&intString), " Int String");
    EXPECT_EQ(UIEventBaseHelper::GetAllParamTypeToListString(intString),
              (std::vector<std::string>{"Int", "String"}));
}

struct ParamTypeCase {
    EUIEventParamType type;
    std::type_index cpp;
    std::string shortName;
    std::string fullName;
};

TEST_F(BindingTest, EachParameterTypeHasItsTypeAndNames) {
    const ParamTypeCase cases[] = {
        {T::ParamVo, typeid(UIBindParamVo*), "UIBindParamVo", "LumoBind.UIBindParamVo"},
        {T::Object, typeid(Value), "object", "System.object"},
        {T::Int, typeid(std::int32_t), "int", "System.int"},
        {T::List_String, typeid(std::vector<std::string>), "List<string>",
         "System.Collections.Generic.List<string>"},
        {T::Ulong, typeid(std::uint64_t), "ulong", "System.ulong"},
        {T::Double, typeid(double), "double", "System.double"},
        {T::Vector2, typeid(engine::Vector2), "Vector2", "engine.Vector2"},
        {T::SceneObject, typeid(engine::SceneObject*), "SceneObject", "engine.SceneObject"},
    };
    for (const ParamTypeCase& c : cases) {
        SCOPED_TRACE(c.shortName);
        EXPECT_EQ(std::type_index(UIEventParamTypeHelper::GetParamType(c.type)), c.cpp);
        EXPECT_EQ(UIEventParamTypeHelper::GetParamTypeString(c.type), c.shortName);
        EXPECT_EQ(UIEventParamTypeHelper::GetParamTypeFullString(c.type), c.fullName);
    }
    EXPECT_TRUE(Errors().empty());
    const auto outside = static_cast<T>(16);
    EXPECT_EQ(std::type_index(UIEventParamTypeHelper::GetParamType(outside)),
              std::type_index(typeid(std::int32_t)));
    EXPECT_EQ(UIEventParamTypeHelper::GetParamTypeString(outside), "");
    EXPECT_EQ(UIEventParamTypeHelper::GetParamTypeFullString(outside), "");
    // The parentheses build three copies of one line, one for each lookup of 16: the type falls
    // back to std::int32_t and the two names to empty text.
    EXPECT_EQ(Errors(), Lines(3, "没有实现这个新类型 16"));
}

// --- The parameter holder -----------------------------------------------------------------------

struct ReadCase {
    const char* what;
    Value data;
    std::int32_t index;
    ParamGetResult code;
    // Failing cases expect -1 here, the default that the loop passes to the read.
    std::int32_t value;
};

TEST_F(BindingTest, AParameterHolderReadsByIndexAndSaysWhyAReadFailed) {
    // A single value answers to index 0 alone, a list to its own positions: index 1 of {"a", 4}
    // gives 4. Text is parsed, so "12" reads as 12, but a 64-bit 7 is refused although it would
    // fit.
    const ReadCase cases[] = {
        {"single value at 0", Value(std::int32_t{7}), 0, ParamGetResult::Success, 7},
        {"single value at 1", Value(std::int32_t{7}), 1, ParamGetResult::IndexIsOut, -1},
        {"single value below 0", Value(std::int32_t{7}), -1, ParamGetResult::IndexIsLess, -1},
        {"no data", Value(), 0, ParamGetResult::DataIsNull, -1},
        {"text of a number", Value("12"), 0, ParamGetResult::Success, 12},
        {"text of no number", Value("twelve"), 0, ParamGetResult::ParseErr, -1},
        {"list element", Value(Value::List{"a", std::int32_t{4}}), 1, ParamGetResult::Success, 4},
        {"past the list", Value(Value::List{"a"}), 1, ParamGetResult::IndexIsOut, -1},
        {"int64 is not narrowed", Value(std::int64_t{7}), 0, ParamGetResult::ParseErr, -1},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = UIBindParamVo::Get(c.data);
        // Starts at 0, which no case expects, so a read that leaves the result untouched is
        // caught.
        std::int32_t result = 0;
        EXPECT_EQ(holder->Get(result, c.index, -1), c.code);
        EXPECT_EQ(result, c.value);
        EXPECT_EQ(holder->Get<std::int32_t>(c.index, -1), c.value);
        // Gives up ownership. A later Get may hand out the same holder again, so the loop takes a
        // new one for each case.
        UIBindParamVo::Put(std::move(holder));
    }
    // Text read as an unrelated class type.
    const UIBindParamVo text(Value("12"));
    engine::SceneObject* object = nullptr;
    EXPECT_EQ(text.Get(object, 0), ParamGetResult::ParseErr);
    EXPECT_EQ(object, nullptr);
}

TEST_F(BindingTest, AParameterHolderComesBackFromThePoolEmpty) {
    auto holder = UIBindParamVo::Get(Value(std::int32_t{3}));
    // Taken before the move, since the smart pointer is empty afterwards and the address is needed
    // for the comparison.
    UIBindParamVo* first = holder.get();
    UIBindParamVo::Put(std::move(holder));
    // Putting back null must be accepted and must add no entry, as the next Get has to return the
    // holder from before.
    UIBindParamVo::Put(nullptr);
    auto again = UIBindParamVo::Get(Value());
    EXPECT_EQ(again.get(), first);
    EXPECT_TRUE(again->m_Data.isNone());
}

}  // namespace
}  // namespace bindingtest
