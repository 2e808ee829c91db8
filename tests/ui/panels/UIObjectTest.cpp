// UI objects: binding to their scene object and its table, the order of their steps through
// their life, and what a failed binding or a throwing step leaves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "tests/support/Trace.h"
#include "ui/binding/UIBindComponentTable.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindCDETable.h"

namespace uiobjecttest {
namespace {

using namespace LumoFramework;
using engine::SceneObject;
using panelstest::Lines;
using stg_test::TakeTrace;
using stg_test::Trace;

// Records every step; throws from the step named in `throwIn`.
class TracedUI : public UIBase {
public:
    // Compared with each step's name as the step runs. The test of a failed initialisation sets it
    // before binding and clears it before the later steps.
    std::string throwIn;

    using UIBase::CDETable;
    using UIBase::ComponentTable;
    using UIBase::DataTable;
    using UIBase::EventTable;
    using UIBase::m_PanelMgr;

protected:
    void UIBind() override { Note("UIBind"); }
    void Initialize() override { Note("Initialize"); }
    void Start() override { Note("Start"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void UnUIBind() override { Note("UnUIBind"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void SealedInitialize() override { Note("SealedInitialize"); }
    void SealedStart() override { Note("SealedStart"); }
    void SealedOnDestroy() override { Note("SealedOnDestroy"); }

private:
    // The step is recorded before the check that throws, so a failing step still appears in the
    // trace: with `throwIn` set to "Initialize" the trace ends in "Initialize" and the exception
    // reads "Initialize failed".
    void Note(const std::string& step) {
        Trace().push_back(step);
        if (step == throwIn) throw std::runtime_error(step + " failed");
    }
};

class UIObjectTest : public panelstest::UITest {
protected:
    // A template instance as the factory meets it: a UI object with its four tables.
    SceneObject* MakeOwner(bool active = true) {
        // The active flag is set before any component is added, so with `active` false the tables
        // join an object that is already inactive.
        SceneObject* object = SceneObject::CreateUI("Panel");
        object->SetActive(active);
        auto* table = object->AddComponent<UIBindCDETable>();
        // The three references are wired by hand here. The binding test later expects the UI
        // object to hand back these same tables.
        table->ComponentTable = object->AddComponent<LumoBind::UIBindComponentTable>();
        table->DataTable = object->AddComponent<LumoBind::UIBindDataTable>();
        table->EventTable = object->AddComponent<LumoBind::UIBindEventTable>();
        return object;
    }

    // The two names are what the tests read back, as the package name and the resource name. The
    // three leading members stay empty.
    const UIBindVo vo{{}, {}, {}, "Main", "MainPanel"};
    TracedUI ui;
};

// Each row names an action and the exact steps it may cause. The rows share one UI object and
// build on each other, so their order matters: the start steps belong to the first frame only, and
// the second frame must add nothing.
TEST_F(UIObjectTest, StepsRunInTheirOrderFromBindingToDestruction) {
    SceneObject* owner = MakeOwner();
    const struct {
        const char* step;
        std::function<void()> act;
        Lines trace;
    } steps[] = {
        {"bind",
         [&] { EXPECT_TRUE(ui.InitUIBase(vo, owner)); },
         {"SealedInitialize", "UIBind", "Initialize", "OnEnable"}},
        {"first frame", [&] { player.StepFrames(1); }, {"SealedStart", "Start"}},
        {"second frame", [&] { player.StepFrames(1); }, {}},
        {"deactivate", [&] { ui.SetActive(false); }, {"OnDisable"}},
        {"activate", [&] { ui.SetActive(true); }, {"OnEnable"}},
        {"destroy",
         [&] {
             // A frame is stepped after the destruction is asked for, so that the object has gone
             // by the time the trace is compared.
             engine::Object::Destroy(owner);
             player.StepFrames(1);
         },
         {"OnDisable", "UnUIBind", "OnDestroy", "SealedOnDestroy"}},
    };
    // Drops whatever was recorded while the owner was made, so the first row sees only its own
    // steps.
    TakeTrace();
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(TakeTrace(), step.trace) << step.step;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UIObjectTest, BindingTakesTheTablesTheRecordAndThePanelManager) {
    SceneObject* owner = MakeOwner();
    // Fetched before binding, so the comparisons below run against the table the object already
    // had.
    auto* table = owner->GetComponent<UIBindCDETable>();
    ASSERT_TRUE(ui.InitUIBase(vo, owner));

    EXPECT_TRUE(ui.UIBaseInit());
    EXPECT_EQ(ui.OwnerObject(), owner);
    EXPECT_EQ(ui.OwnerRect(), owner->GetComponent<engine::RectTransform>());
    EXPECT_EQ(ui.CDETable(), table);
    // The link goes both ways: the UI object knows its table, and the table points back at the UI
    // object.
    EXPECT_EQ(table->BoundUIBase(), &ui);
    EXPECT_EQ(ui.ComponentTable(), table->ComponentTable.Get());
    EXPECT_EQ(ui.DataTable(), table->DataTable.Get());
    EXPECT_EQ(ui.EventTable(), table->EventTable.Get());
    EXPECT_EQ(ui.m_PanelMgr, PanelMgr::Inst());
    EXPECT_EQ(ui.UIPkgName(), "Main");
    EXPECT_EQ(ui.UIResName(), "MainPanel");
    EXPECT_EQ(ui.UIBindVo(), vo);
}

TEST_F(UIObjectTest, AnObjectInactiveByItsOwnFlagEndsItsInitialisationDisabled) {
    SceneObject* owner = MakeOwner(false);
    TakeTrace();
    ASSERT_TRUE(ui.InitUIBase(vo, owner));
    // OnDisable takes the place that OnEnable has for an active object; the three steps before it
    // are the same.
    EXPECT_EQ(TakeTrace(), (Lines{"SealedInitialize", "UIBind", "Initialize", "OnDisable"}));
    EXPECT_FALSE(ui.ActiveSelf());

    // The flag is changed on the scene object, not through the UI object, so this also shows that
    // the change is forwarded.
    owner->SetActive(true);
    EXPECT_TRUE(ui.ActiveSelf());
    EXPECT_EQ(TakeTrace(), (Lines{"OnEnable"}));
}

TEST_F(UIObjectTest, ActiveSelfIsTheOwnFlagNotTheInheritedOne) {
    SceneObject* parent = SceneObject::CreateUI("Parent");
    SceneObject* owner = MakeOwner();
    owner->transform()->SetParent(parent->transform());
    ASSERT_TRUE(ui.InitUIBase(vo, owner));
    // Only the parent is switched off. The owner keeps its own flag, so the two queries below must
    // disagree.
    parent->SetActive(false);
    EXPECT_TRUE(ui.ActiveSelf());
    EXPECT_FALSE(owner->activeInHierarchy());

    // The UI object outlives its scene object here. From now on it must answer false and null
    // instead of reaching for the owner.
    engine::Object::DestroyImmediate(owner);
    EXPECT_FALSE(ui.ActiveSelf());
    ui.SetActive(true);  // nothing to set
    EXPECT_EQ(ui.OwnerObject(), nullptr);
}

TEST_F(UIObjectTest, AFailedBindingLogsOnceAndStoresNoRecord) {
    const struct {
        const char* name;
        bool withObject;
        const char* error;
        bool ownerKept;
    } cases[] = {
        {"no object", false, "null对象无法初始化", false},
        {"no table", true, "Bare 没有UIBindCDETable组件 这是必须的", true},
    };
    for (const auto& c : cases) {
        // A fresh UI object for each case, so nothing kept from one failed binding can colour the
        // next.
        TracedUI failed;
        SceneObject* object = c.withObject ? SceneObject::CreateUI("Bare") : nullptr;
        // Log and trace are both emptied for each case, since the checks compare the complete list
        // of errors and expect no step at all.
        log->Clear();
        TakeTrace();
        EXPECT_FALSE(failed.InitUIBase(vo, object)) << c.name;
        EXPECT_EQ(Errors(), Lines{c.error}) << c.name;
        EXPECT_TRUE(TakeTrace().empty()) << c.name;
        EXPECT_FALSE(failed.UIBaseInit()) << c.name;
        // With an object but no table the owner is kept although the binding failed, so a non-null
        // owner does not prove success; UIBaseInit does.
        EXPECT_EQ(failed.OwnerObject() != nullptr, c.ownerKept) << c.name;
        EXPECT_EQ(failed.UIBindVo(), std::nullopt) << c.name;
        EXPECT_EQ(failed.UIPkgName(), "") << c.name;
        EXPECT_EQ(failed.UIResName(), "") << c.name;
    }
}

TEST_F(UIObjectTest, AStepThatThrowsDuringInitialisationLeavesEnableAndDisableUnforwarded) {
    SceneObject* owner = MakeOwner();
    ui.throwIn = "Initialize";
    TakeTrace();
    EXPECT_THROW(ui.InitUIBase(vo, owner), std::runtime_error);
    // The failing step is the last one recorded: the OnEnable that normally ends the binding is
    // never reached.
    EXPECT_EQ(TakeTrace(), (Lines{"SealedInitialize", "UIBind", "Initialize"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Initialize failed"), std::string::npos) << Errors()[0];

    // Still started and destroyed through its table; enables and disables are not forwarded.
    ui.throwIn.clear();
    player.StepFrames(1);
    // Switching off and on again would normally add OnDisable and OnEnable, and the destruction
    // another OnDisable. None of the three is in the expected trace.
    owner->SetActive(false);
    owner->SetActive(true);
    engine::Object::Destroy(owner);
    player.StepFrames(1);
    EXPECT_EQ(TakeTrace(),
              (Lines{"SealedStart", "Start", "UnUIBind", "OnDestroy", "SealedOnDestroy"}));
}

}  // namespace
}  // namespace uiobjecttest
