// A panel's views: the view data, finding and making views under their parents, the current-view
// switch, the open forms with their parameters, closing, and a panel that goes meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "engine/async/Wait.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/TemplateAsset.h"
#include "foundation/CollectionPools.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/UIBindHelper.h"

namespace windowstest {

// The panel opens its views for the tests.
class HostPanel : public TestPanel {
public:
    // Hands its arguments on unchanged, so one helper serves opens by name with no parameters,
    // with packed values and with a tail.
    template <class... A>
    engine::Task<BaseView*> Show(A&&... args) {
        return OpenViewAsync(std::forward<A>(args)...);
    }
    // Names the view by its type instead of a string, and the result comes back as that type.
    template <class T, class... P>
    engine::Task<T*> ShowOf(P... args) {
        return OpenViewAsync<T>(std::move(args)...);
    }
    BaseView* Current() const { return u_CurrentOpenView.Get(); }
};

// The views of the host's template. TabView stands in it; the others are made from their own
// templates.
class TabView : public TestView {};
// Shows the tweened switch: when another view takes over, this one runs its close tween and then
// its close, unless the new view skips the close tweens of others.
class InfoView : public TestView {
public:
    EViewStackOption StackOption() const override { return EViewStackOption::VisibleTween; }
};
// With this option the view stays shown after another view becomes the current one.
class StayView : public TestView {
public:
    EViewStackOption StackOption() const override { return EViewStackOption::None; }
};
// The option acts on the view being replaced, not on this one: after InfoView the trace holds
// "InfoView.close" without "InfoView.close tween", while SkipView still plays its own open tween.
class SkipView : public TestView {
public:
    EWindowOption WindowOption() const override { return EWindowOption::SkipOtherCloseTween; }
};
// Being a pop-up keeps it out of the current-view switch: opening it neither closes the current
// view nor takes its place.
class PopView : public TestView {
public:
    EViewWindowType ViewWindowType() const override { return EViewWindowType::Popup; }
};
class FailView : public TestView {
protected:
    // The step is recorded before it reports failure, so the open counts as run although its
    // result is false.
    engine::Task<bool> OnOpen() override {
        Record("open");
        co_return false;
    }
};
// Takes the packed opens' list; keeps what it saw.
class ListView : public TestView, public ILumoOpen<ObjectList*> {
public:
    // Kept after the open has ended, when the list is already back in its pool. It serves to check
    // the list's address and that it was emptied, not to read the values.
    static inline ObjectList* s_seen = nullptr;
    static inline std::vector<std::string> s_texts;

protected:
    // Copies the texts out during the open, because the list is emptied once the open is over. A
    // value that holds no string is noted as "?".
    engine::Task<bool> OnOpen(ObjectList* list) override {
        s_seen = list;
        s_texts.clear();
        for (const engine::Value& v : *list) s_texts.push_back(v.Get<std::string>().value_or("?"));
        co_return true;
    }
    using TestView::OnOpen;
};
// Hosted by TopParentViewParent, whose name does not simply append "Parent" to the view's name.
class TopView : public TestView {};
// Registered, but no parent of the host hosts it.
class NowhereView : public TestView {};
// Not registered at all.
class UnlistedView : public TestView {};

}  // namespace windowstest

// This registration is separate from the bind records that the fixture supplies. NowhereView has
// both but no parent in the host; UnlistedView has neither.
STG_REGISTER_TYPE(windowstest::HostPanel, LumoFramework::BasePanel, "tests.windows.HostPanel");
STG_REGISTER_TYPE(windowstest::TabView, LumoFramework::BaseView, "tests.windows.TabView");
STG_REGISTER_TYPE(windowstest::InfoView, LumoFramework::BaseView, "tests.windows.InfoView");
STG_REGISTER_TYPE(windowstest::StayView, LumoFramework::BaseView, "tests.windows.StayView");
STG_REGISTER_TYPE(windowstest::SkipView, LumoFramework::BaseView, "tests.windows.SkipView");
STG_REGISTER_TYPE(windowstest::PopView, LumoFramework::BaseView, "tests.windows.PopView");
STG_REGISTER_TYPE(windowstest::FailView, LumoFramework::BaseView, "tests.windows.FailView");
STG_REGISTER_TYPE(windowstest::ListView, LumoFramework::BaseView, "tests.windows.ListView");
STG_REGISTER_TYPE(windowstest::TopView, LumoFramework::BaseView, "tests.windows.TopView");
STG_REGISTER_TYPE(windowstest::NowhereView, LumoFramework::BaseView, "tests.windows.NowhereView");

namespace windowstest {
namespace {

using nlohmann::ordered_json;
using panelstest::Lines;

// TabView is left out because its object already stands in the host's template. NowhereView does
// get a template, so a load count of zero proves that it was refused before loading.
const std::vector<std::string> kMadeViews = {"InfoView", "StayView", "SkipView", "PopView",
                                             "FailView", "ListView", "TopView",  "NowhereView"};

// The package and resource names must match those in ViewRecord, which gives the same "Test"
// package and the resource name of the view.
ordered_json Table(const std::string& resName) {
    return {{"type", "LumoFramework.UIBindCDETable"},
            {"fields", {{"PkgName", "Test"}, {"ResName", resName}}}};
}

// Refers to a parent by its path below the panel's root, so the objects must really stand under
// "Views".
ordered_json ParentRef(const std::string& name) {
    return {{"object", "Views/" + name}, {"component", "engine.RectTransform"}};
}

// The host: TabView stands under its parent; MissingView's parent is listed as common but holds
// no view; the others are created or pop-up views; TopView's parent shows the naming rule.
ordered_json HostTemplate() {
    // Parents are given by index into this array, so the order of the pushes matters: HostPanel is
    // 0, Views is 1, TabViewParent is 2 and TabView is 3. The parents added by the loop all point
    // at 1.
    ordered_json objects = ordered_json::array();
    // The list of created views starts empty and is filled in the loop below, while the common and
    // pop-up lists are complete here.
    ordered_json split = {
        {"AllCommonView", {ParentRef("TabViewParent"), ParentRef("InfoViewParent")}},
        {"AllCreateView", ordered_json::array()},
        {"AllPopupView", {ParentRef("PopViewParent")}}};
    ordered_json root = Table("HostPanel");
    root["fields"]["PanelSplitData"] = split;
    objects.push_back(
        {{"name", "HostPanel"}, {"rectTransform", ordered_json::object()}, {"components", {root}}});
    objects.push_back(
        {{"name", "Views"}, {"parent", 0}, {"rectTransform", ordered_json::object()}});
    objects.push_back(
        {{"name", "TabViewParent"}, {"parent", 1}, {"rectTransform", ordered_json::object()}});
    // Index 2 puts the view under TabViewParent, which is what lets the panel find it without
    // loading a template.
    objects.push_back({{"name", "TabView"},
                       {"parent", 2},
                       {"rectTransform", ordered_json::object()},
                       {"components", {Table("TabView")}}});
    for (const char* name : {"InfoViewParent", "PopViewParent", "StayViewParent", "SkipViewParent",
                             "FailViewParent", "ListViewParent", "TopParentViewParent"}) {
        objects.push_back(
            {{"name", name}, {"parent", 1}, {"rectTransform", ordered_json::object()}});
        // These two are already in the pop-up and common lists. The other five parents go into the
        // list of created views, so each parent stands in exactly one list.
        if (std::string(name) != "PopViewParent" && std::string(name) != "InfoViewParent") {
            split["AllCreateView"].push_back(ParentRef(name));
        }
    }
    // JSON values are copied on assignment, so the object pushed earlier still holds the split
    // with its empty list. Without this second assignment the five parents added in the loop would
    // be unknown to the panel.
    objects[0]["components"][0]["fields"]["PanelSplitData"] = split;
    return {{"objects", objects}};
}

template <class T>
UIBindVo ViewRecord(const std::string& resName) {
    // The view type fills both of the last two type arguments, and the package name is fixed to
    // the one the templates carry.
    return UIBindVo::Of<BaseView, T, T>("Test", resName);
}

// Sets up a live host panel for each test. The order in the constructor matters: templates first,
// then the bind records, then the loaders, and only then the host, whose creation relies on all of
// them.
class PanelViewsTest : public WindowsTest {
protected:
    PanelViewsTest() {
        AddTemplate("HostPanel", HostTemplate());
        for (const std::string& name : kMadeViews) {
            AddTemplate(name, {{"objects",
                                {{{"name", name},
                                  {"rectTransform", ordered_json::object()},
                                  {"components", {Table(name)}}}}}});
        }
        // The base fixture installs an empty function, so this one has to be set before
        // InitAllBind reads the records.
        UIBindHelper::SetInternalGameGetUIBindVoFunc([] {
            return std::vector<UIBindVo>{
                UIBindVo::Of<BasePanel, HostPanel, HostPanel>("Test", "HostPanel"),
                ViewRecord<TabView>("TabView"),
                ViewRecord<InfoView>("InfoView"),
                ViewRecord<StayView>("StayView"),
                ViewRecord<SkipView>("SkipView"),
                ViewRecord<PopView>("PopView"),
                ViewRecord<FailView>("FailView"),
                ViewRecord<ListView>("ListView"),
                ViewRecord<TopView>("TopView"),
                ViewRecord<NowhereView>("NowhereView"),
            };
        });
        EXPECT_TRUE(UIBindHelper::InitAllBind());
        LumoLoadDI::SetLoadAssetFunc(
            [this](const std::string&, const std::string& resName, const engine::TypeInfo&) {
                // Counted before the lookup, so a request for an unknown resource counts as well.
                ++loads[resName];
                return LoadAssetResult{Find(resName), 0};
            });
        // Answers in the next frame, so that two callers can meet.
        LumoLoadDI::SetLoadAssetAsyncFunc(
            [this](std::string, std::string resName,
                   const engine::TypeInfo&) -> engine::Task<LoadAssetResult> {
                // Counted before the wait, so a second load started while the first is still
                // pending would raise the count to 2.
                ++loads[resName];
                co_await engine::NextFrame();
                co_return LoadAssetResult{Find(resName), 0};
            });
        // The templates belong to the fixture's map, and the loaders give out the handle 0
        // throughout, so there is nothing to release.
        LumoLoadDI::SetReleaseAction([](std::int32_t) {});
        root = engine::SceneObject::CreateUI("Root");
        host = LumoFactory::Instantiate<HostPanel>(
            static_cast<engine::RectTransform*>(root->transform()));
        // An ASSERT macro returns from its function and cannot be used in a constructor, so a
        // failure here is reported but does not stop the set-up.
        EXPECT_NE(host, nullptr);
        // Drops what the creation of the host recorded, so each test starts from an empty trace.
        TakeTrace();
    }

    void AddTemplate(const std::string& name, const ordered_json& json) {
        templates[name] = engine::TemplateAsset::FromJson(json, name);
        EXPECT_NE(templates[name], nullptr) << name;
    }
    engine::Object* Find(const std::string& resName) {
        const auto found = templates.find(resName);
        return found != templates.end() ? found->second.get() : nullptr;
    }

    // Moves the task into a local variable, which keeps it alive until Finish has driven it to its
    // result.
    template <class T>
    T Run(engine::Task<T>&& task) {
        engine::Task<T> held = std::move(task);
        return Finish(held);
    }

    std::map<std::string, std::unique_ptr<engine::TemplateAsset>> templates;
    std::map<std::string, int> loads;
    engine::SceneObject* root = nullptr;
    HostPanel* host = nullptr;
};

TEST_F(PanelViewsTest, TheViewDataMakesTheCommonViewsAndKnowsEveryParent) {
    // TabView was made and hidden with the panel; InfoView's parent holds no view.
    const auto [tabExists, tab] = host->ExistView("TabView");
    ASSERT_TRUE(tabExists);
    EXPECT_FALSE(tab->ActiveSelf());
    EXPECT_NE(dynamic_cast<TabView*>(tab), nullptr);
    // The view came with the host's own template, so no load was asked for under its name.
    EXPECT_EQ(loads["TabView"], 0);
    // InfoView and TopView are known to the panel but not made yet, which gives false and null
    // without an error. TopParentView is not known at all and adds the second error below.
    EXPECT_EQ(host->ExistView("InfoView"), (std::pair<bool, BaseView*>(false, nullptr)));
    EXPECT_EQ(host->ExistView("TopView"), (std::pair<bool, BaseView*>(false, nullptr)));
    EXPECT_EQ(host->ExistView("TopParentView"), (std::pair<bool, BaseView*>(false, nullptr)));
    // The first message was logged while the fixture created the host, the second by the last
    // query above.
    Lines errors = Errors();
    EXPECT_EQ(errors, (Lines{"InfoView 当前通用View 不存在于父级下 所以无法自动创建 将会动态创建",
                             "不存在这个View  请检查 TopParentView"}));
    // The common view without its object is made from its own template on first use, under
    // its parent; TopParentViewParent hosts TopView.
    BaseView* info = Run(host->Show("InfoView"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->OwnerObject()->transform()->parent()->name(), "InfoViewParent");
    // The parent's name leads to the view's by losing every "Parent" in it: TopParentViewParent
    // becomes TopView. Dropping only the last one would give TopParentView, the name refused
    // above.
    BaseView* top = Run(host->Show("TopView"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->OwnerObject()->transform()->parent()->name(), "TopParentViewParent");
}

TEST_F(PanelViewsTest, AViewWithoutAParentIsRefusedAndOneUnregisteredIsNotRecorded) {
    // Removes the message left by the creation of the host, so the next check sees only the
    // refusal.
    log->Clear();
    EXPECT_EQ(Run(host->Show("GhostView")), nullptr);
    EXPECT_EQ(Errors(), Lines{"不存在这个View  请检查 GhostView"});
    EXPECT_EQ(Run(host->ShowOf<NowhereView>()), nullptr);
    EXPECT_EQ(Run(host->ShowOf<UnlistedView>()), nullptr);
    // The view has a template and a record, so zero loads shows that the missing parent stopped
    // the open before anything was fetched.
    EXPECT_EQ(loads["NowhereView"], 0);
}

TEST_F(PanelViewsTest, TwoConcurrentOpensMakeTheViewOnceAndRunItsOpenTwice) {
    engine::Task<BaseView*> first = host->Show("StayView");
    // The second open is asked for before the first is finished. The loader answers a frame later,
    // so both wait for the same view.
    engine::Task<BaseView*> second = host->Show("StayView");
    BaseView* a = Finish(first);
    BaseView* b = Finish(second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads["StayView"], 1);
    // Making the view is shared, but each caller's open still runs: one load, two recorded opens.
    EXPECT_EQ(std::count(stg_test::Trace().begin(), stg_test::Trace().end(), "StayView.open"), 2);
}

TEST_F(PanelViewsTest, OpeningAViewSwitchesTheCurrentViewByItsStackOption) {
    struct Step {
        const char* open;
        const char* current;  // CurrentOpenViewName afterwards
        Lines trace;
    };
    // TabView (Visible) is hidden by the next; InfoView (VisibleTween) is closed with its tween,
    // but without it when the new view skips others' close tweens; StayView (None) stays shown; a
    // pop-up changes nothing; the current view opened again only opens.
    const std::vector<Step> steps = {
        {"TabView", "TabView", {"TabView.open", "TabView.open tween"}},
        {"InfoView", "InfoView", {"InfoView.open", "InfoView.open tween"}},
        {"StayView",
         "StayView",
         {"InfoView.close tween", "InfoView.close", "StayView.open", "StayView.open tween"}},
        {"InfoView", "InfoView", {"InfoView.open", "InfoView.open tween"}},
        {"SkipView", "SkipView", {"InfoView.close", "SkipView.open", "SkipView.open tween"}},
        {"PopView", "SkipView", {"PopView.open", "PopView.open tween"}},
        {"SkipView", "SkipView", {"SkipView.open", "SkipView.open tween"}},
    };
    // The rows form one sequence: each starts from the current view the previous row left.
    // InfoView, for example, closes in the third row only because the second row opened it.
    for (const Step& s : steps) {
        TakeTrace();
        BaseView* view = Run(host->Show(s.open));
        ASSERT_NE(view, nullptr) << s.open;
        EXPECT_EQ(host->CurrentOpenViewName(), s.current) << s.open;
        EXPECT_EQ(TakeTrace(), s.trace) << s.open;
    }
    // StayView is still shown although it stopped being the current view several rows ago; the
    // other two were hidden when they were replaced.
    EXPECT_FALSE(host->ExistView("TabView").second->ActiveSelf());
    EXPECT_TRUE(host->ExistView("StayView").second->ActiveSelf());
    EXPECT_FALSE(host->ExistView("InfoView").second->ActiveSelf());
}

TEST_F(PanelViewsTest, AViewWhoseOpenFailsIsClosedWithoutTweenYieldedAndReused) {
    BaseView* failed = Run(host->Show("FailView"));
    // A failed open still yields the view, so a non-null result tells that the view exists, not
    // that its open succeeded.
    ASSERT_NE(failed, nullptr);
    // A frame is stepped first, so the check does not depend on the close being complete when the
    // open yields.
    player.StepFrames(1);
    EXPECT_FALSE(failed->ActiveSelf());
    EXPECT_EQ(host->ExistView("FailView").second, failed);
    // The view stays recorded after its failed open: the second try gets the same pointer, and the
    // load count stays at 1.
    EXPECT_EQ(Run(host->Show("FailView")), failed);
    EXPECT_EQ(loads["FailView"], 1);
}

TEST_F(PanelViewsTest, AViewWhoseObjectWasDestroyedIsMadeAgain) {
    BaseView* first = Run(host->Show("StayView"));
    ASSERT_NE(first, nullptr);
    // Destroys the view's object behind the panel's back. The panel must then report neither the
    // view nor its name as current, and `first` is not used again.
    engine::Object::DestroyImmediate(first->OwnerObject());
    EXPECT_EQ(host->ExistView("StayView"), (std::pair<bool, BaseView*>(false, nullptr)));
    EXPECT_EQ(host->CurrentOpenViewName(), "");
    BaseView* second = Run(host->Show("StayView"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(host->ExistView("StayView").second, second);
    // One load for the first view and one for its replacement: the destroyed one could not be
    // reused.
    EXPECT_EQ(loads["StayView"], 2);
}

TEST_F(PanelViewsTest, PackedOpensHandOneListOfTheObjectsThenTheTail) {
    using engine::Value;
    struct Case {
        const char* name;
        std::function<engine::Task<BaseView*>()> open;
        Lines texts;
    };
    // Each open is wrapped in a function, so it starts only when the loop reaches its case and not
    // while the table is built.
    const std::vector<Case> cases = {
        {"two", [&] { return host->Show("ListView", Value("a"), Value("b")); }, {"a", "b"}},
        {"three",
         [&] { return host->Show("ListView", Value("a"), Value("b"), Value("c")); },
         {"a", "b", "c"}},
        {"four, empty tail",
         [&] {
             return host->Show("ListView", Value("a"), Value("b"), Value("c"), Value("d"),
                               std::vector<Value>{});
         },
         {"a", "b", "c", "d"}},
        {"four and a tail",
         [&] {
             return host->Show("ListView", Value("a"), Value("b"), Value("c"), Value("d"),
                               std::vector<Value>{Value("e"), Value("f")});
         },
         {"a", "b", "c", "d", "e", "f"}},
    };
    for (const Case& c : cases) {
        // Cleared so that a pointer left by the previous case cannot pass for a list received in
        // this one.
        ListView::s_seen = nullptr;
        BaseView* view = Run(c.open());
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(ListView::s_texts, c.texts) << c.name;
        ASSERT_NE(ListView::s_seen, nullptr) << c.name;
        EXPECT_TRUE(ListView::s_seen->empty()) << c.name;  // emptied, back in its pool
        // Taking a list from the pool gives the very one the view saw, which proves that it was
        // returned. It is put back afterwards so the next case finds the pool as before.
        auto again = ListPool<Value>::Get();
        EXPECT_EQ(again.get(), ListView::s_seen) << c.name;
        ListPool<Value>::Put(std::move(again));
    }
    // A view without the list form and without CanUseBaseOpen refuses a packed open.
    log->Clear();
    // The refusal concerns the open and not the view: StayView is still made and yielded, and the
    // error is the only sign.
    BaseView* refused = Run(host->Show("StayView", Value("a"), Value("b")));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(Errors(),
              Lines{"当前传入的参数不支持 并未实现这个打开方式 且不允许使用基础Open打开 请检查"});
}

TEST_F(PanelViewsTest, ClosingAViewHidesItAndKeepsItKnownAndCurrent) {
    EXPECT_FALSE(Run(host->CloseViewAsync("StayView")));  // never made: no message
    // The only error is the one from the creation of the host, so closing an unknown view just
    // answers false.
    EXPECT_EQ(Errors(),
              (Lines{"InfoView 当前通用View 不存在于父级下 所以无法自动创建 将会动态创建"}));
    BaseView* stay = Run(host->Show("StayView"));
    ASSERT_NE(stay, nullptr);
    for (int round = 0; round < 2; ++round) {  // closing a closed view runs its close again
        TakeTrace();
        EXPECT_TRUE(Run(host->CloseViewAsync<StayView>(false)));
        EXPECT_FALSE(stay->ActiveSelf());
        // Closing does not clear the current view: the name stays although the view is hidden.
        EXPECT_EQ(host->CurrentOpenViewName(), "StayView");
        EXPECT_EQ(TakeTrace().back(), "StayView.close");
    }
}

TEST_F(PanelViewsTest, AnOpenWhosePanelGoesWhileTheViewIsMadeYieldsNoneAndTouchesNothing) {
    engine::Task<BaseView*> open = host->Show("StayView");  // the template comes next frame
    // The panel goes while the open still waits for its template, so the rest of the open runs
    // without a host.
    engine::Object::DestroyImmediate(host->OwnerObject());
    EXPECT_EQ(Finish(open), nullptr);
    // Two more frames give any late continuation the chance to run; the empty trace then shows
    // that no view was opened.
    player.StepFrames(2);
    EXPECT_EQ(TakeTrace(), Lines{});
}

}  // namespace
}  // namespace windowstest
