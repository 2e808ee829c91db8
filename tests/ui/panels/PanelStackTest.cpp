// The panel manager's panels: records, opening by name and by class, stacking by priority, the
// walks of the Panel layer by stack option, closing and caching, going home, the top panel, the
// lookups, and a panel's own close and return home.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "WindowsTestSupport.h"
#include "engine/async/Wait.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "foundation/MgrCenter.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/panels/ILumoBack.h"
#include "ui/panels/PanelInfo.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"

namespace panelstacktest {

using namespace LumoFramework;
using stg_test::Trace;

// What a test panel is, by its resource name; the factory makes the panels, so the settings
// cannot be set on the object beforehand.
struct Settings {
    // The defaults describe a plain panel of the Panel layer. With Visible it is hidden when
    // another panel opens above it and shown again when that one closes, so a test that opens A
    // and then B without settings finds A hidden.
    EPanelLayer layer = EPanelLayer::Panel;
    std::int32_t priority = 0;
    EPanelStackOption stack = EPanelStackOption::Visible;
    EPanelOption panel = EPanelOption::None;
    EWindowOption window = EWindowOption::None;
    // Answer of the two open handlers of StackPanel; false makes the manager treat the open as
    // failed and close the panel. The typed handlers of TypedPanel do not read it and answer true.
    bool openResult = true;
    // Runs inside the open handler.
    std::function<void()> duringOpen;
    // DoBanClose's answer (BanPanel only).
    bool allowClose = false;
};

// One map shared by the tests and the panels the factory makes. Lookups go through operator[], so
// a name no test has touched gets an entry with the defaults. Map nodes do not move when other
// names are added, so the references handed out by StackPanel::Get() stay valid until the map is
// cleared.
inline std::map<std::string, Settings>& AllSettings() {
    static std::map<std::string, Settings> settings;
    return settings;
}

// The holder's value of the last Open(ParamVo*).
inline engine::Value& LastParam() {
    // Survives from one test to the next, so the fixture's constructor resets it.
    static engine::Value value;
    return value;
}

// The options are answered from the settings at the moment the manager asks, not copied when the
// panel is made. A test can therefore change the behaviour of a panel that is already open, for
// example turn A into an Omit panel just before B opens above it.
class StackPanel : public windowstest::TestPanel, public ILumoBack {
public:
    const Settings& Get() const { return AllSettings()[UIResName()]; }
    EPanelLayer Layer() const override { return Get().layer; }
    std::int32_t Priority() const override { return Get().priority; }
    EPanelStackOption StackOption() const override { return Get().stack; }
    EPanelOption PanelOption() const override { return Get().panel; }
    EWindowOption WindowOption() const override { return Get().window; }

    // The three back handlers leave a trace line with the receiver in front and the panel that
    // caused the step at the end: "A.back close B" means that A was told about B opening.
    void DoBackClose(PanelInfo* info) override { Record("back close " + info->Name()); }
    void DoBackAdd(PanelInfo* info) override { Record("back add " + info->Name()); }
    void DoBackHome(PanelInfo* info) override { Record("back home " + info->Name()); }

    // The panel's own return home.
    void GoHome(const std::string& name) { Home(name); }

protected:
    engine::Task<bool> OnOpen() override {
        Record("open");
        if (Get().duringOpen) Get().duringOpen();
        co_return Get().openResult;
    }
    // An open by name arrives here even when no parameter was given; the holder's value is then
    // empty. The value is stored before duringOpen runs, so a hook would already see it.
    engine::Task<bool> OnOpen(ParamVo* param) override {
        Record("open(param)");
        LastParam() = param->Data;
        if (Get().duringOpen) Get().duringOpen();
        co_return Get().openResult;
    }
};

// The manager consults DoBanClose() for a panel with the DisClose option. StackPanel lacks this
// interface, and a DisClose panel of that class is simply refused its close.
class BanPanel : public StackPanel, public ILumoBanClose {
public:
    bool DoBanClose() override { return Get().allowClose; }
};

// Typed forms; its class name is its resource name.
class TypedPanel : public StackPanel,
                   public ILumoOpen<std::int32_t>,
                   public ILumoOpen<std::string, std::int32_t, bool, double, std::int64_t> {
protected:
    // Declaring OnOpen in this class would hide the forms inherited from StackPanel; the using
    // declaration at the end brings them back, so opens without a typed form still have a handler.
    engine::Task<bool> OnOpen(std::int32_t value) override {
        Record("open(" + std::to_string(value) + ")");
        co_return true;
    }
    engine::Task<bool> OnOpen(std::string a, std::int32_t b, bool c, double d,
                              std::int64_t e) override {
        // std::to_string turns the bool into 1 or 0, and the double is cut to an int to avoid its
        // six decimals. The arguments "x", 1, true, 2.0 and 3 therefore read "open(x 1 1 2 3)".
        Record("open(" + a + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(static_cast<int>(d)) + " " + std::to_string(e) + ")");
        co_return true;
    }
    using StackPanel::OnOpen;
};

// Registered by class under a record of its own, while the panel name "WrongPanel" is a
// StackPanel's.
class WrongPanel : public StackPanel {};
// A registered class without a UI record.
class UnlistedPanel : public StackPanel {};
// A registration of panel kind whose class is a view.
class PlainView : public windowstest::TestView {};
// A panel with one view standing in its template, and a view class recorded under another
// package with the same resource name.
class LookPanel : public StackPanel {};
class LookView : public windowstest::TestView {};
class OtherView : public windowstest::TestView {};

}  // namespace panelstacktest

STG_REGISTER_TYPE(panelstacktest::StackPanel, LumoFramework::BasePanel, "tests.stack.StackPanel");
STG_REGISTER_TYPE(panelstacktest::BanPanel, LumoFramework::BasePanel, "tests.stack.BanPanel");
STG_REGISTER_TYPE(panelstacktest::TypedPanel, LumoFramework::BasePanel, "tests.stack.TypedPanel");
STG_REGISTER_TYPE(panelstacktest::WrongPanel, LumoFramework::BasePanel, "tests.stack.WrongPanel");
STG_REGISTER_TYPE(panelstacktest::UnlistedPanel, LumoFramework::BasePanel,
                  "tests.stack.UnlistedPanel");
STG_REGISTER_TYPE(panelstacktest::PlainView, LumoFramework::BaseView, "tests.stack.PlainView");
STG_REGISTER_TYPE(panelstacktest::LookPanel, LumoFramework::BasePanel, "tests.stack.LookPanel");
STG_REGISTER_TYPE(panelstacktest::LookView, LumoFramework::BaseView, "tests.stack.LookView");
STG_REGISTER_TYPE(panelstacktest::OtherView, LumoFramework::BaseView, "tests.stack.OtherView");

namespace panelstacktest {
namespace {

using nlohmann::ordered_json;
using panelstest::Lines;

// Both Records() and the fixture's constructor run over this list, so a name added here gets a
// StackPanel record and a bare template together. "WrongPanel" is listed although a class of that
// name exists: its record makes a StackPanel.
const std::vector<std::string> kStackPanels = {"A", "B", "C", "D", "H", "X", "Z", "WrongPanel"};

// Builds a single root object with a rectangle and a bind table. The extra brace levels matter:
// the JSON library turns a list of pairs that begin with a string into an object and other lists
// into arrays, so "objects" and "components" need a level of their own to become arrays. The
// ResName written here is also what Stack() reads back from the layer's children.
ordered_json PanelTemplate(const std::string& resName) {
    return {{"objects",
             {{{"name", resName},
               {"rectTransform", ordered_json::object()},
               {"components",
                {{{"type", "LumoFramework.UIBindCDETable"},
                  {"fields", {{"PkgName", "Test"}, {"ResName", resName}}}}}}}}}};
}

// LookPanel with its view TabView standing under TabViewParent.
ordered_json LookTemplate() {
    // Objects name their parent by its index in the array. The root is 0, and the pushes below add
    // Views as 1, TabViewParent as 2 and TabView as 3; reordering them would hang the view in the
    // wrong place.
    ordered_json json = PanelTemplate("LookPanel");
    ordered_json& objects = json["objects"];
    // The split data points at the rectangle that holds the view, by its path below the root, and
    // not at the view itself. Being listed under AllCommonView is what makes TabView a common
    // view, which starts hidden.
    objects[0]["components"][0]["fields"]["PanelSplitData"] = {
        {"AllCommonView",
         {{{"object", "Views/TabViewParent"}, {"component", "engine.RectTransform"}}}},
        {"AllCreateView", ordered_json::array()},
        {"AllPopupView", ordered_json::array()}};
    objects.push_back(
        {{"name", "Views"}, {"parent", 0}, {"rectTransform", ordered_json::object()}});
    objects.push_back(
        {{"name", "TabViewParent"}, {"parent", 1}, {"rectTransform", ordered_json::object()}});
    objects.push_back({{"name", "TabView"},
                       {"parent", 2},
                       {"rectTransform", ordered_json::object()},
                       {"components",
                        {{{"type", "LumoFramework.UIBindCDETable"},
                          {"fields", {{"PkgName", "Test"}, {"ResName", "TabView"}}}}}}});
    return json;
}

// Installed as the source of UI records. The first type given to Of is the kind of UI, the strings
// are the package and the resource name; a class opened by type is found through its own record
// here.
std::vector<UIBindVo> Records() {
    std::vector<UIBindVo> records;
    for (const std::string& name : kStackPanels) {
        records.push_back(UIBindVo::Of<BasePanel, StackPanel, StackPanel>("Test", name));
    }
    records.push_back(UIBindVo::Of<BasePanel, BanPanel, BanPanel>("Test", "Ban"));
    records.push_back(UIBindVo::Of<BasePanel, TypedPanel, TypedPanel>("Test", "TypedPanel"));
    records.push_back(UIBindVo::Of<BasePanel, WrongPanel, WrongPanel>("Test", "WrongRecord"));
    // The record claims a panel while the class is a view, so an open gets past the record and the
    // template and is refused only once the object exists.
    records.push_back(UIBindVo::Of<BasePanel, PlainView, PlainView>("Test", "NotAPanel"));
    records.push_back(UIBindVo::Of<BasePanel, LookPanel, LookPanel>("Test", "LookPanel"));
    records.push_back(UIBindVo::Of<BaseView, LookView, LookView>("Test", "TabView"));
    records.push_back(UIBindVo::Of<BaseView, OtherView, OtherView>("Other", "TabView"));
    // No template is served for it.
    records.push_back(UIBindVo::Of<BasePanel, StackPanel, StackPanel>("Test", "Missing"));
    return records;
}

// Reaches the manager's stacks, which are its own.
struct StackPeek : PanelMgr {
    // A derived class may name a protected member through its own scope, and the resulting pointer
    // has the type of the class that declares the member. It can therefore be applied to the plain
    // manager, which is not a StackPeek, without any cast.
    static PanelInfoList* List(PanelMgr& mgr, EPanelLayer layer) {
        return (mgr.*(&StackPeek::GetLayerPanelInfoList))(layer);
    }
};

class PanelStackTest : public panelstest::UITest {
protected:
    // The order counts: old settings go first, the records and templates are in place before the
    // manager is registered, and registering loads LumoRoot. The log and the trace are emptied
    // last, so tests start without the steps of the start-up. The loader's call list is not
    // emptied, so it still holds the root.
    PanelStackTest() {
        AllSettings().clear();
        LastParam() = engine::Value();
        panelMgr = PanelMgr::Inst();
        UIBindHelper::SetInternalGameGetUIBindVoFunc(&Records);
        std::ifstream root(std::string(UI_PANELS_RESOURCES_DIR) + "/Common/LumoRoot.json");
        loader.Add("LumoRoot", ordered_json::parse(root));
        for (const std::string& name : kStackPanels) loader.Add(name, PanelTemplate(name));
        for (const char* name : {"Ban", "TypedPanel", "WrongRecord", "NotAPanel"}) {
            loader.Add(name, PanelTemplate(name));
        }
        loader.Add("LookPanel", LookTemplate());
        engine::Task<bool> started = MgrCenter::Inst()->Register(panelMgr.get());
        EXPECT_TRUE(Finish(started));
        log->Clear();
        stg_test::TakeTrace();
    }
    // Settings can hold duringOpen functions that capture locals of a test by reference; they must
    // not stay in the static map after that test.
    ~PanelStackTest() override { AllSettings().clear(); }

    // Steps frames one by one until the task completes. The limit of 100 turns a task that never
    // ends into a failed expectation instead of an endless loop, and a task that is already
    // complete costs no frame, which matters to tests that count on what a frame does.
    template <class T>
    T Finish(engine::Task<T>& task) {
        for (int frame = 0; frame < 100 && !task.IsCompleted(); ++frame) player.StepFrames(1);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    void Finish(engine::Task<void>& task) {
        for (int frame = 0; frame < 100 && !task.IsCompleted(); ++frame) player.StepFrames(1);
        EXPECT_TRUE(task.IsCompleted());
        task.Result();
    }

    // Yields what the manager yields, which is null for a refused open and for a failed one whose
    // panel was destroyed. Tests that need the panel assert on it.
    BasePanel* Open(const std::string& name) {
        engine::Task<BasePanel*> opening = panelMgr->OpenPanelAsync(name);
        return Finish(opening);
    }
    // With ignoreElse set, the panels below are left as they are; by default the close shows the
    // one below again.
    void Close(const std::string& name, bool tween = true, bool ignoreElse = false) {
        engine::Task<void> closing = panelMgr->ClosePanelAsync(name, tween, ignoreElse);
        Finish(closing);
    }
    void Home(const std::string& name) {
        engine::Task<void> going = panelMgr->HomePanel(name);
        Finish(going);
    }

    // The names in the layer's stack; checks that the rectangles stand in the same order.
    // Destroyed objects go at the end of the frame: one passes first.
    Lines Stack(EPanelLayer layer = EPanelLayer::Panel) {
        player.StepFrames(1);
        Lines names;
        // The list runs from back to front, so the last name is the top panel. The children of the
        // layer's rectangle must have the same order, since later siblings are drawn over earlier
        // ones.
        for (const PanelInfo* info : *StackPeek::List(*panelMgr, layer))
            names.push_back(info->Name());
        Lines siblings;
        const engine::RectTransform* rect = panelMgr->GetLayerRect(layer);
        for (std::size_t i = 0; i < rect->childCount(); ++i) {
            siblings.push_back(
                rect->GetChild(i)->sceneObject()->GetComponent<UIBindCDETable>()->ResName);
        }
        EXPECT_EQ(siblings, names);
        return names;
    }
    // The live panel's own active flag; false without one.
    bool Shown(const std::string& name) {
        // A panel parked in the cache is still found by GetPanel but is inactive, so it counts as
        // not shown, just like one that was destroyed.
        const BasePanel* panel = panelMgr->GetPanel(name);
        return panel != nullptr && panel->ActiveSelf();
    }
    // The trace of steps that mention a window: "<name>.<step>".
    static Lines Steps() { return stg_test::TakeTrace(); }

    std::shared_ptr<PanelMgr> panelMgr;
};

// ---- Stacking ---------------------------------------------------------------------------------

TEST_F(PanelStackTest, PanelsStackByPriorityAndAReopenedOneGoesAfterItsEquals) {
    // B has the lower priority and goes under A, giving B, A; C equals A and goes after it, giving
    // B, A, C. Opening A again takes it out of its place and puts it behind its equal C, which
    // makes it the top panel.
    AllSettings()["A"].priority = 5;
    AllSettings()["B"].priority = 0;
    AllSettings()["C"].priority = 5;
    for (const char* name : {"A", "B", "C"}) ASSERT_NE(Open(name), nullptr) << name;
    EXPECT_EQ(Stack(), (Lines{"B", "A", "C"}));
    EXPECT_TRUE(Shown("C"));  // drawn in front
    ASSERT_NE(Open("A"), nullptr);
    EXPECT_EQ(Stack(), (Lines{"B", "C", "A"}));
    EXPECT_EQ(panelMgr->GetTopPanel(EPanelLayer::Panel)->Name(), "A");
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(PanelStackTest, APanelOfALayerWithoutRectangleStandsInTheBottomLayerUntilItCloses) {
    // Any has no rectangle of its own, so the manager logs the problem and falls back to Bottom.
    // The close has to find the panel in that same list, though its Layer() still answers Any.
    AllSettings()["A"].layer = EPanelLayer::Any;
    BasePanel* panel = Open("A");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Errors(), (Lines{"没有找到这个UILayer Any  强制修改为使用最低层 请检查"}));
    EXPECT_EQ(Stack(EPanelLayer::Bottom), (Lines{"A"}));
    Close("A");
    EXPECT_EQ(Stack(EPanelLayer::Bottom), Lines{});
}

// ---- The walks by stack option ----------------------------------------------------------------

TEST_F(PanelStackTest, ThePanelBelowIsHiddenOnOpenAndShownOnCloseByItsStackOption) {
    // None only tells A about B and leaves it visible. Visible also hides it, without a tween.
    // VisibleTween runs the close and open tweens around hiding and showing. Omit closes A
    // outright, so no step of A follows when B closes and it is not shown again.
    const struct {
        EPanelStackOption option;
        bool shownUnderB;
        Lines onOpen;   // the steps of A while B opens
        Lines onClose;  // ... and closes
        bool shownAfter;
    } cases[] = {
        {EPanelStackOption::None, true, {"A.back close B"}, {"A.back add B"}, true},
        {EPanelStackOption::Visible, false, {"A.back close B"}, {"A.back add B"}, true},
        {EPanelStackOption::VisibleTween,
         false,
         {"A.back close B", "A.close tween"},
         {"A.back add B", "A.open tween"},
         true},
        {EPanelStackOption::Omit, false, {"A.back close B", "A.close tween", "A.close"}, {}, false},
    };
    for (const auto& c : cases) {
        const int option = static_cast<int>(c.option);
        AllSettings()["A"].stack = c.option;
        ASSERT_NE(Open("A"), nullptr);
        Steps();
        ASSERT_NE(Open("B"), nullptr);
        Lines ofA;
        const Lines opened = Steps();
        std::copy_if(opened.begin(), opened.end(), std::back_inserter(ofA),
                     [](const std::string& s) { return s.starts_with("A."); });
        EXPECT_EQ(ofA, c.onOpen) << option;
        // The others are hidden before the new panel's handler runs.
        EXPECT_LT(std::find(opened.begin(), opened.end(), c.onOpen.back()),
                  std::find(opened.begin(), opened.end(), "B.open"))
            << option;
        EXPECT_EQ(Shown("A"), c.shownUnderB) << option;
        Close("B");
        Lines closedOfA;
        const Lines closed = Steps();
        std::copy_if(closed.begin(), closed.end(), std::back_inserter(closedOfA),
                     [](const std::string& s) { return s.starts_with("A."); });
        EXPECT_EQ(closedOfA, c.onClose) << option;
        EXPECT_EQ(Shown("A"), c.shownAfter) << option;
        // In the Omit round A is already gone and this close finds nothing; in the others it
        // empties the stack so that the next option starts with a new panel.
        Close("A");
        EXPECT_EQ(Stack(), Lines{}) << option;
        EXPECT_EQ(Errors(), Lines{}) << option;
    }
}

TEST_F(PanelStackTest, AnOmitPanelIsPassedOverOnCloseAndThePanelBelowItIsShown) {
    // Z below, the Omit panel B above it, X on top by priority; X closes.
    AllSettings()["X"].priority = 5;
    // X opens over Z and hides it. B has priority 0 and is inserted behind Z but under X, so the
    // stack is Z, B, X. When X closes, the walk goes down from its place, passes over B because of
    // its option, and shows Z.
    AllSettings()["B"].stack = EPanelStackOption::Omit;
    for (const char* name : {"Z", "X", "B"}) ASSERT_NE(Open(name), nullptr) << name;
    EXPECT_EQ(Stack(), (Lines{"Z", "B", "X"}));
    EXPECT_FALSE(Shown("Z"));
    Close("X");
    EXPECT_TRUE(Shown("Z"));
    EXPECT_EQ(Stack(), (Lines{"Z", "B"}));
}

TEST_F(PanelStackTest, SkipOtherTweensHideAndShowWithoutTheOthersTweens) {
    // On its own this option would give A a tween both ways. The flags on B, the panel that opens
    // and closes, take both away; A is still hidden and shown.
    AllSettings()["A"].stack = EPanelStackOption::VisibleTween;
    AllSettings()["B"].window =
        EWindowOption::SkipOtherCloseTween | EWindowOption::SkipOtherOpenTween;
    ASSERT_NE(Open("A"), nullptr);
    Steps();
    ASSERT_NE(Open("B"), nullptr);
    EXPECT_FALSE(Shown("A"));
    Close("B");
    const Lines steps = Steps();
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& s) {
                                return s.find("A.") == 0 && s.find("tween") != std::string::npos;
                            }),
              0);
    EXPECT_TRUE(Shown("A"));

    // An Omit panel below is closed all the same, by a close that is not waited for.
    AllSettings()["A"].stack = EPanelStackOption::Omit;
    ASSERT_NE(Open("B"), nullptr);
    // Stack() lets a frame pass before it reads the lists, which gives the close that nobody
    // awaits its chance to finish before A is looked up.
    EXPECT_EQ(Stack(), (Lines{"B"}));
    EXPECT_EQ(panelMgr->GetPanel("A"), nullptr);
}

TEST_F(PanelStackTest, FirstOpenHidesTheOthersOnlyAfterASuccessfulOpen) {
    // Without FirstOpen, A is already hidden when B's handler runs. With it, A stays visible
    // during the handler and is hidden only after the handler answered true; when it answers
    // false, A remains shown.
    const struct {
        EWindowOption window;
        bool openResult;
        bool aShownDuringOpen;
        bool aShownAfter;
    } cases[] = {
        {EWindowOption::None, true, false, false},
        {EWindowOption::FirstOpen, true, true, false},
        {EWindowOption::FirstOpen, false, true, true},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Open("A"), nullptr);
        bool shownDuringOpen = false;
        AllSettings()["B"].window = c.window;
        AllSettings()["B"].openResult = c.openResult;
        // Captures a local of this round by reference. The next round puts a new function in its
        // place before B opens again, and B is not opened after the loop.
        AllSettings()["B"].duringOpen = [&] { shownDuringOpen = Shown("A"); };
        // The result is not asserted because the last row fails its open and yields no panel. The
        // close of B below then has nothing to do in that row.
        Open("B");
        EXPECT_EQ(shownDuringOpen, c.aShownDuringOpen) << static_cast<int>(c.window);
        EXPECT_EQ(Shown("A"), c.aShownAfter) << static_cast<int>(c.window);
        Close("B");
        Close("A");
    }
}

// The same four steps occur in both rows and only their order differs: by default B finishes its
// close before A comes back, with LastClose A is back before B starts its tween. A needs
// VisibleTween, or its return would leave no tween step to compare.
TEST_F(PanelStackTest, LastCloseShowsThePanelBelowBeforeItsOwnCloseTween) {
    const struct {
        EWindowOption window;
        Lines steps;
    } cases[] = {
        {EWindowOption::None, {"B.close tween", "B.close", "A.back add B", "A.open tween"}},
        {EWindowOption::LastClose, {"A.back add B", "A.open tween", "B.close tween", "B.close"}},
    };
    AllSettings()["A"].stack = EPanelStackOption::VisibleTween;
    for (const auto& c : cases) {
        AllSettings()["B"].window = c.window;
        ASSERT_NE(Open("A"), nullptr);
        ASSERT_NE(Open("B"), nullptr);
        Steps();
        Close("B");
        EXPECT_EQ(Steps(), c.steps) << static_cast<int>(c.window);
        Close("A");
    }
}

TEST_F(PanelStackTest, ACloseThatIgnoresTheOthersLeavesThemHidden) {
    ASSERT_NE(Open("A"), nullptr);
    ASSERT_NE(Open("B"), nullptr);
    // A keeps its place in the stack but stays inactive, because only the walk that was skipped
    // here would have shown it.
    Close("B", true, true);
    EXPECT_FALSE(Shown("A"));
    EXPECT_EQ(Stack(), (Lines{"A"}));
}

TEST_F(PanelStackTest, AnIgnoreBackPanelRunsNeitherWalkButUndergoesTheOthers) {
    // X opens without hiding A. B then hides both. When B closes, the walk stops at X, the first
    // panel below, so A stays hidden although it was visible before B opened. X's own close runs
    // no walk, and A is still hidden at the end.
    AllSettings()["X"].panel = EPanelOption::IgnoreBack;
    ASSERT_NE(Open("A"), nullptr);
    ASSERT_NE(Open("X"), nullptr);
    EXPECT_TRUE(Shown("A"));
    ASSERT_NE(Open("B"), nullptr);
    EXPECT_FALSE(Shown("A"));
    EXPECT_FALSE(Shown("X"));  // hidden like any other
    Close("B");
    EXPECT_TRUE(Shown("X"));  // the first one below is shown again
    EXPECT_FALSE(Shown("A"));
    Close("X");
    EXPECT_FALSE(Shown("A"));  // X re-shows nothing
}

// ---- Refused and failed opens and closes ------------------------------------------------------

TEST_F(PanelStackTest, ADisClosePanelClosesOnlyWhenItsBanCloseAllowsIt) {
    const struct {
        const char* name;
        bool allow;
        bool closed;
    } cases[] = {
        {"A", false, false},    // no ILumoBanClose
        {"Ban", false, false},  // DoBanClose() answers false
        {"Ban", true, true},
    };
    for (const auto& c : cases) {
        AllSettings()[c.name].panel = EPanelOption::DisClose;
        AllSettings()[c.name].allowClose = c.allow;
        ASSERT_NE(Open(c.name), nullptr);
        // The refusal logged in an earlier round must not count towards this one.
        log->Clear();
        Close(c.name);
        EXPECT_EQ(Errors(),
                  c.closed ? Lines{} : Lines{std::string(c.name) + " 这个界面禁止被关闭 请检查"})
            << c.name;
        EXPECT_EQ(Shown(c.name), !c.closed) << c.name;
        EXPECT_EQ(Stack(), c.closed ? Lines{} : Lines{c.name}) << c.name;
        // Lifts the ban so that a panel which was refused its close can go now. "Ban" is used by
        // two rows, and the second must start without a live panel. In the row that allowed the
        // close, nothing is left to close here.
        AllSettings()[c.name].allowClose = true;
        AllSettings()[c.name].panel = EPanelOption::None;
        Close(c.name);
    }
}

TEST_F(PanelStackTest, OpensWithoutAPanelLogAndYieldNone) {
    // The rows fail one step later each time: no name, a name without a record, a class without a
    // record, a record without a template, and an object of the wrong kind. The class row logs
    // twice because the failed class lookup leaves an empty name, which the open then refuses.
    const struct {
        std::function<engine::Task<BasePanel*>(PanelMgr&)> open;
        Lines errors;
    } cases[] = {
        {[](PanelMgr& m) { return m.OpenPanelAsync(""); }, {"空名称 无法取到这个包信息 请检查"}},
        {[](PanelMgr& m) { return m.OpenPanelAsync("Nobody"); },
         {"未获取到这个包信息 请检查  Nobody"}},
        {[](PanelMgr& m) -> engine::Task<BasePanel*> {
             // The typed open yields a task of UnlistedPanel pointers, which is a different type
             // from the task this table stores. A small coroutine awaits it and passes the pointer
             // on as its base class.
             UnlistedPanel* panel = co_await m.OpenPanelAsync<UnlistedPanel>();
             co_return panel;
         },
         {"未获取到这个UI包信息 请检查  UnlistedPanel",
          "<color=red> 无法打开 这是一个空名称 </color>"}},
        {[](PanelMgr& m) { return m.OpenPanelAsync("Missing"); },
         {"没有加载到这个资源 Test/Missing",
          "面板[Missing]没有创建成功，packName=Test, resName=Missing"}},
        {[](PanelMgr& m) { return m.OpenPanelAsync("NotAPanel"); },
         {"当前UI 不是Panel 请检查 Test NotAPanel"}},
    };
    for (const auto& c : cases) {
        log->Clear();
        engine::Task<BasePanel*> opening = c.open(*panelMgr);
        EXPECT_EQ(Finish(opening), nullptr) << c.errors.back();
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(Stack(), Lines{});
    }
    player.StepFrames(1);
    // The object that was not a panel is not left in the scene.
    EXPECT_EQ(CountOf("Test", "NotAPanel"), 0);
    // The record exists, yet the failed load must leave no panel attached to it.
    EXPECT_EQ(panelMgr->GetPanel("Missing"), nullptr);
}

TEST_F(PanelStackTest, AFailedOpenHidesAndClosesThePanel) {
    // The failed open ends in an ordinary close, so the panel's options decide its fate. Without a
    // cache option it is destroyed and the open yields null; with TimeCache the parked object
    // survives and is what the caller gets, though inactive and outside the stack.
    const struct {
        EPanelOption panel;
        bool yieldsThePanel;
    } cases[] = {
        {EPanelOption::None, false},      // destroyed by its close
        {EPanelOption::TimeCache, true},  // parked in the cache
    };
    for (const auto& c : cases) {
        ASSERT_NE(Open("A"), nullptr);
        AllSettings()["B"].openResult = false;
        AllSettings()["B"].panel = c.panel;
        BasePanel* result = Open("B");
        EXPECT_EQ(result != nullptr, c.yieldsThePanel) << static_cast<int>(c.panel);
        // Holds in both rows: either both are null or both are the parked panel, so a caller never
        // receives a pointer to a destroyed one.
        EXPECT_EQ(result, panelMgr->GetPanel("B"));
        EXPECT_FALSE(Shown("B"));
        EXPECT_TRUE(Shown("A"));  // re-shown by its close
        EXPECT_EQ(Stack(), (Lines{"A"}));
        Close("A");
    }
}

// ---- Closing and caching ----------------------------------------------------------------------

TEST_F(PanelStackTest, AClosedPanelIsDestroyedOrParkedInTheCacheByItsOptions) {
    const struct {
        EPanelOption panel;
        bool cached;
    } cases[] = {
        {EPanelOption::None, false},
        {EPanelOption::ForeverCache, true},
        {EPanelOption::TimeCache, true},
        {EPanelOption::ForeverCache | EPanelOption::TimeCache, true},
    };
    for (const auto& c : cases) {
        const int option = static_cast<int>(c.panel);
        AllSettings()["A"].panel = c.panel;
        BasePanel* panel = Open("A");
        ASSERT_NE(panel, nullptr);
        // The reference becomes null once its object is destroyed, so it can be asked after the
        // close, when the raw pointer may no longer be used.
        const engine::Ref<BasePanel> kept(panel);
        Close("A");
        player.StepFrames(1);
        EXPECT_EQ(kept.Get() != nullptr, c.cached) << option;
        EXPECT_EQ(panelMgr->GetPanel("A"), kept.Get()) << option;
        EXPECT_EQ(Stack(), Lines{}) << option;
        if (c.cached) {
            EXPECT_EQ(kept->OwnerRect()->parent(), panelMgr->UICache()) << option;
            EXPECT_FALSE(kept->ActiveSelf()) << option;
            EXPECT_EQ(Open("A"), kept.Get()) << option;  // the same panel again
            // Options are read again at close time. Dropping the cache option now makes the next
            // close destroy the panel, so that the following row begins with a new one.
            AllSettings()["A"].panel = EPanelOption::None;
            Close("A");
        }
    }
}

TEST_F(PanelStackTest, ATimeCachedPanelReopenedInTimeIsKeptAndAfterItIsMadeAgain) {
    // The parked panel is still there after 5 seconds and is reused. The 10 seconds that follow do
    // not count, since it is open. After the second close 10.1 seconds are enough to destroy it,
    // so the cache time lies between those two values.
    AllSettings()["A"].panel = EPanelOption::TimeCache;
    const engine::Ref<BasePanel> first(Open("A"));
    Close("A");
    player.AdvanceSeconds(5.0);
    EXPECT_EQ(Open("A"), first.Get());
    player.AdvanceSeconds(10.0);  // stacked: no countdown runs
    EXPECT_EQ(panelMgr->GetPanel("A"), first.Get());
    Close("A");
    player.AdvanceSeconds(10.1);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(panelMgr->GetPanel("A"), nullptr);  // the record let go of it
    BasePanel* second = Open("A");
    ASSERT_NE(second, nullptr);
    // The first call comes from the fixture's registration of the manager. The reopening from the
    // cache asked the loader for nothing; only the one after the destruction did.
    EXPECT_EQ(loader.calls.size(), 3u);  // root, A, A again
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(PanelStackTest, ClosingACachedPanelAgainDoesNothing) {
    // X is parked after its first close, so GetPanel would still find it, but it is in no stack. A
    // second close must not run the walk: it would show A although B now covers it.
    AllSettings()["X"].panel = EPanelOption::ForeverCache;
    ASSERT_NE(Open("A"), nullptr);
    ASSERT_NE(Open("X"), nullptr);
    Close("X");
    ASSERT_NE(Open("B"), nullptr);
    EXPECT_FALSE(Shown("A"));
    Steps();
    Close("X");
    EXPECT_EQ(Steps(), Lines{});  // no close step runs again
    EXPECT_FALSE(Shown("A"));     // and nothing below is shown again
    EXPECT_EQ(Stack(), (Lines{"A", "B"}));
}

TEST_F(PanelStackTest, ClosesOfNamesWithoutLivePanelEndQuietly) {
    Close("");
    Close("Nobody");
    Close("A");  // registered, never opened
    // TypedPanel has a record but was never opened, so the close by class ends like the close by
    // name.
    engine::Task<void> typed = panelMgr->ClosePanelAsync<TypedPanel>();
    Finish(typed);
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(PanelStackTest, APanelClosesItselfThroughTheManager) {
    ASSERT_NE(Open("A"), nullptr);
    BasePanel* b = Open("B");
    ASSERT_NE(b, nullptr);
    // The panel is destroyed by the task it started itself, so its end is watched through a
    // reference and not through b.
    const engine::Ref<BasePanel> kept(b);
    engine::Task<void> closing = b->CloseAsync();
    Finish(closing);
    player.StepFrames(1);
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_TRUE(Shown("A"));
    // This form returns no task to wait for, so frames are stepped by hand until the close has
    // run.
    panelMgr->GetPanel("A")->Close();
    player.StepFrames(2);
    EXPECT_EQ(Stack(), Lines{});
    EXPECT_EQ(Errors(), Lines{});
}

// ---- Home -------------------------------------------------------------------------------------

TEST_F(PanelStackTest, GoingHomeShowsTheHomePanelAndClosesTheOthers) {
    // Each open hides the panel before it, so only B is visible when going home. The walk runs
    // from the top down, and a panel hears of the home before it closes: B, being visible, plays
    // its tween, A closes without one, and H is then shown.
    for (const char* name : {"H", "A", "B"}) ASSERT_NE(Open(name), nullptr) << name;
    EXPECT_FALSE(Shown("H"));
    Steps();
    Home("H");
    EXPECT_EQ(Steps(), (Lines{"B.back home H", "B.close tween", "B.close", "A.back home H",
                              "A.close"}));  // A, hidden, closes without its tween
    EXPECT_TRUE(Shown("H"));
    EXPECT_EQ(Stack(), (Lines{"H"}));
}

TEST_F(PanelStackTest, APanelGoesHomeThroughTheManager) {
    ASSERT_NE(Open("H"), nullptr);
    // The cast is valid because the record of "A" makes a StackPanel. GoHome hands back no task,
    // which is why two frames are stepped afterwards.
    auto* a = static_cast<StackPanel*>(Open("A"));
    ASSERT_NE(a, nullptr);
    a->GoHome("H");
    player.StepFrames(2);
    EXPECT_TRUE(Shown("H"));
    EXPECT_EQ(Stack(), (Lines{"H"}));
}

TEST_F(PanelStackTest, GoingHomeToACachedPanelStacksItAgainFirst) {
    // The close parks H outside the stack. Going home has to stack it again before the others are
    // closed, or there would be no home panel left to show.
    AllSettings()["H"].panel = EPanelOption::ForeverCache;
    ASSERT_NE(Open("H"), nullptr);
    Close("H");
    ASSERT_NE(Open("A"), nullptr);
    Home("H");
    EXPECT_TRUE(Shown("H"));
    EXPECT_EQ(Stack(), (Lines{"H"}));
}

TEST_F(PanelStackTest, GoingHomeToAPanelOfAnotherLayerOrWithoutPanelDoesNothing) {
    // H is alive, but in the Popup layer, so it cannot be the home of the panels in the Panel
    // layer. A must not be closed for it.
    AllSettings()["H"].layer = EPanelLayer::Popup;
    ASSERT_NE(Open("H"), nullptr);
    ASSERT_NE(Open("A"), nullptr);
    Home("H");
    Home("B");  // never opened
    Home("Nobody");
    EXPECT_EQ(Stack(), (Lines{"A"}));
    EXPECT_EQ(Stack(EPanelLayer::Popup), (Lines{"H"}));
    EXPECT_EQ(Errors(), Lines{});
}

// ---- The top panel ----------------------------------------------------------------------------

TEST_F(PanelStackTest, ClosingTheTopPanelPassesOverContainerAndDisClosePanels) {
    // A is passed over as a container and B because it may not be closed, so nothing is closed and
    // the answer is false. Stack option None on both keeps hiding out of the picture.
    AllSettings()["A"].panel = EPanelOption::Container;
    AllSettings()["B"].panel = EPanelOption::DisClose;
    AllSettings()["B"].stack = EPanelStackOption::None;
    AllSettings()["A"].stack = EPanelStackOption::None;
    ASSERT_NE(Open("A"), nullptr);
    ASSERT_NE(Open("B"), nullptr);
    engine::Task<bool> none = panelMgr->CloseTopPanelAsync();
    EXPECT_FALSE(Finish(none));
    EXPECT_EQ(Stack(), (Lines{"A", "B"}));
    // Giving None as the option stops the skipping of containers, so A qualifies; B above it is
    // still passed over.
    EXPECT_EQ(panelMgr->GetTopPanel(EPanelLayer::Any, EPanelOption::None)->Name(), "A");

    ASSERT_NE(Open("C"), nullptr);
    AllSettings()["D"].layer = EPanelLayer::Popup;
    ASSERT_NE(Open("D"), nullptr);
    EXPECT_EQ(panelMgr->GetTopPanel()->Name(), "D");  // Popup comes before Panel
    // Closes C, the top of the Panel layer, and not D, which GetTopPanel() has just named. D is
    // still stacked afterwards and goes only with the close for the Popup layer below.
    engine::Task<bool> top = panelMgr->CloseTopPanelAsync();
    EXPECT_TRUE(Finish(top));
    EXPECT_EQ(Stack(), (Lines{"A", "B"}));
    engine::Task<bool> popup = panelMgr->CloseLayerTopPanelAsync(EPanelLayer::Popup);
    EXPECT_TRUE(Finish(popup));
    EXPECT_EQ(Stack(EPanelLayer::Popup), Lines{});
}

// ---- Parameters and classes -------------------------------------------------------------------

TEST_F(PanelStackTest, ParametersByNameTravelInOneHolderAsOneValueOrAList) {
    const auto list = [](std::initializer_list<const char*> items) {
        engine::Value::List values;
        for (const char* item : items) values.emplace_back(item);
        return engine::Value(values);
    };
    // No parameter gives an empty value, one parameter gives the value itself, and two or more
    // give a list in call order. The braced tail after the fourth is flattened into the same list:
    // "a" to "d" with {"e", "f"} becomes six items, and an empty tail adds none.
    const struct {
        std::function<engine::Task<BasePanel*>(PanelMgr&)> open;
        engine::Value expected;
    } cases[] = {
        {[](PanelMgr& m) { return m.OpenPanelAsync("A"); }, engine::Value()},
        {[](PanelMgr& m) { return m.OpenPanelAsync("A", std::int32_t{3}); },
         engine::Value(std::int32_t{3})},
        {[](PanelMgr& m) { return m.OpenPanelAsync("A", "a", "b"); }, list({"a", "b"})},
        {[](PanelMgr& m) { return m.OpenPanelAsync("A", "a", "b", "c"); }, list({"a", "b", "c"})},
        {[](PanelMgr& m) { return m.OpenPanelAsync("A", "a", "b", "c", "d"); },
         list({"a", "b", "c", "d"})},
        {[](PanelMgr& m) { return m.OpenPanelAsync("A", "a", "b", "c", "d", {}); },
         list({"a", "b", "c", "d"})},
        {[](PanelMgr& m) {
             return m.OpenPanelAsync("A", "a", "b", "c", "d",
                                     {engine::Value("e"), engine::Value("f")});
         },
         list({"a", "b", "c", "d", "e", "f"})},
    };
    for (const auto& c : cases) {
        // A marker that differs from all the expected values. Without it the first row, which
        // expects an empty value, would pass even if the handler never ran.
        LastParam() = engine::Value("unset");
        engine::Task<BasePanel*> opening = c.open(*panelMgr);
        ASSERT_NE(Finish(opening), nullptr);
        EXPECT_EQ(LastParam(), c.expected);
    }
    // The rounds reopened one and the same panel, so it stands in the stack once.
    EXPECT_EQ(Stack(), (Lines{"A"}));
}

TEST_F(PanelStackTest, TypedOpensReachTheFormOfTheirTypes) {
    engine::Task<TypedPanel*> one = panelMgr->OpenPanelAsync<TypedPanel>(std::int32_t{7});
    TypedPanel* panel = Finish(one);
    ASSERT_NE(panel, nullptr);
    engine::Task<TypedPanel*> five =
        panelMgr->OpenPanelAsync<TypedPanel>("x", std::int32_t{1}, true, 2.0, std::int64_t{3});
    // The panel is open already; the second open runs another handler on the same object.
    EXPECT_EQ(Finish(five), panel);
    const Lines steps = Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "TypedPanel.open(7)"), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "TypedPanel.open(x 1 1 2 3)"), steps.end());
    EXPECT_EQ(panelMgr->GetPanel<TypedPanel>(), panel);
    EXPECT_TRUE(panelMgr->ActiveSelf<TypedPanel>());
    EXPECT_TRUE(panelMgr->ActiveSelf("TypedPanel"));
    engine::Task<void> closing = panelMgr->ClosePanelAsync<TypedPanel>();
    Finish(closing);
    EXPECT_FALSE(panelMgr->ActiveSelf<TypedPanel>());
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(PanelStackTest, ATypedLookupOfAPanelOfAnotherClassThrowsInvalidCast) {
    // The lookup goes by the class name and finds a panel under it, but that panel is a
    // StackPanel. A wrong class is an exception, while a panel that does not exist yields null.
    ASSERT_NE(Open("WrongPanel"), nullptr);  // a StackPanel under the name of the class
    EXPECT_THROW(panelMgr->GetPanel<WrongPanel>(), InvalidCastError);
    EXPECT_EQ(panelMgr->GetPanel<TypedPanel>(), nullptr);  // no panel yet: none
}

TEST_F(PanelStackTest, TwoOpensAtOnceCreateThePanelOnceAndRunItsOpenTwice) {
    // The template arrives a frame later, so that the second open meets the first one's creation.
    LumoLoadDI::SetLoadAssetAsyncFunc(
        [this](std::string, std::string resName,
               const engine::TypeInfo&) -> engine::Task<LoadAssetResult> {
            // Suspending here keeps the first creation unfinished until a frame is stepped, and
            // none is stepped between the two opens below.
            co_await engine::NextFrame();
            co_return loader.Answer(resName);
        });
    engine::Task<BasePanel*> first = panelMgr->OpenPanelAsync("A");
    engine::Task<BasePanel*> second = panelMgr->OpenPanelAsync("A");
    BasePanel* one = Finish(first);
    EXPECT_EQ(Finish(second), one);
    // The second open joins the creation in progress instead of loading again, yet its own open
    // handler still runs, hence one load and two open steps. Both yield the same panel, stacked
    // once.
    EXPECT_EQ(std::count(loader.calls.begin(), loader.calls.end(), "A"), 1);
    const Lines steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "A.open(param)"), 2);
    EXPECT_EQ(Stack(), (Lines{"A"}));
}

TEST_F(PanelStackTest, ViewLookupsFindTheCreatedViewsOfALivePanel) {
    // A panel that does not exist yields no view and no log entry. This differs from the end of
    // the test, where the panel is alive but has no view of the given name, which is logged.
    EXPECT_EQ(panelMgr->GetPanelView("LookPanel", "TabView"), nullptr);  // no panel yet
    EXPECT_FALSE(panelMgr->ActiveSelfView("LookPanel", "TabView"));
    EXPECT_EQ(Errors(), Lines{});
    ASSERT_NE(Open("LookPanel"), nullptr);
    BaseView* view = panelMgr->GetPanelView("LookPanel", "TabView");
    ASSERT_NE(view, nullptr);
    // Panel and view can each be given by class or by name; the mixed forms must lead to the same
    // object.
    EXPECT_EQ((panelMgr->GetPanelView<LookPanel, LookView>()), view);
    EXPECT_EQ(panelMgr->GetPanelViewByPanelName<LookView>("LookPanel"), view);
    EXPECT_EQ(panelMgr->GetPanelViewByViewName<LookPanel>("TabView"), view);
    EXPECT_FALSE((panelMgr->ActiveSelfView<LookPanel, LookView>()));  // common views start hidden
    view->SetActive(true);
    EXPECT_TRUE(panelMgr->ActiveSelfView("LookPanel", "TabView"));
    EXPECT_TRUE((panelMgr->ActiveSelfView<LookPanel, LookView>()));
    EXPECT_TRUE(panelMgr->ActiveSelfViewByPanelName<LookView>("LookPanel"));
    EXPECT_TRUE(panelMgr->ActiveSelfViewByViewName<LookPanel>("TabView"));
    // OtherView is recorded under package "Other" but shares the resource name TabView. The lookup
    // finds the view by that name, which is a LookView, and the cast to the asked class throws.
    EXPECT_THROW(panelMgr->GetPanelViewByPanelName<OtherView>("LookPanel"), InvalidCastError);
    EXPECT_EQ(Errors(), Lines{});
    EXPECT_EQ(panelMgr->GetPanelView("LookPanel", "Nope"), nullptr);
    EXPECT_EQ(Errors(), (Lines{"不存在这个View  请检查 Nope"}));
}

// ---- Disposal ---------------------------------------------------------------------------------

TEST_F(PanelStackTest, DisposalDestroysStackedAndCachedPanels) {
    // The cache option keeps B parked after its close while A stays stacked, so disposal meets one
    // panel of each kind.
    AllSettings()["B"].panel = EPanelOption::TimeCache;
    const engine::Ref<BasePanel> a(Open("A"));
    const engine::Ref<BasePanel> b(Open("B"));
    Close("B");
    EXPECT_TRUE(panelMgr->Dispose());
    EXPECT_EQ(panelMgr->GetPanel("A"), nullptr);
    // Destroyed objects need a frame to go, and 11 seconds also outlast the cache time of B, so a
    // countdown left over from its close would run out within this step.
    player.AdvanceSeconds(11.0);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
}

}  // namespace
}  // namespace panelstacktest
