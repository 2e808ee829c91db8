// The component table of UI templates: binding its UI object, the nested objects by name, the
// forwarded life cycle, and its stored fields.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PanelsTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "tests/support/Trace.h"
#include "ui/binding/UIBindTypeMismatch.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBindCDETable.h"

namespace cdetabletest {
namespace {

using namespace LumoFramework;
using engine::SceneObject;
using panelstest::Lines;
using stg_test::TakeTrace;
using stg_test::Trace;

// A UI object that records what the table forwards to it. The label prefixes each trace line, so a
// trace tells which of two bound objects a delegate ran for.
class Tracked : public BaseComponent {
public:
    explicit Tracked(std::string label) : m_label(std::move(label)) {}

    // Sets the table's four delegates to record this object's steps, as a UI object's
    // initialisation does.
    void Connect(UIBindCDETable& table) {
        // The four lambdas hold a raw `this`, which the table cannot see through. Whether the
        // object still lives has to be checked before a delegate is called, and
        // NothingIsForwardedToABoundObjectThatIsGone relies on that check.
        table.UIBaseStart = [this] { Trace().push_back(m_label + ".start"); };
        table.UIBaseOnDestroy = [this] { Trace().push_back(m_label + ".destroy"); };
        table.UIBaseOnEnable = [this] { Trace().push_back(m_label + ".enable"); };
        table.UIBaseOnDisable = [this] { Trace().push_back(m_label + ".disable"); };
    }

private:
    std::string m_label;
};

// An empty subclass that gives the typed lookup something to tell apart: a plain BaseComponent
// stored under a name is not a Badge.
class Badge : public BaseComponent {};

// Builds one inactive UI object named "Panel" with an empty table on it. The expected log lines
// begin with that object name.
class CDETableTest : public panelstest::PanelsTest {
protected:
    CDETableTest() {
        object = SceneObject::CreateUI("Panel");
        // Deactivated before the table is added, so the first SetActive(true) in a test is the
        // first enable the table sees. Binding and delegates can then be put in place beforehand.
        object->SetActive(false);
        table = object->AddComponent<UIBindCDETable>();
    }

    // Both point into the scene and own nothing. After a test calls DestroyImmediate on the
    // object, neither may be used again.
    SceneObject* object = nullptr;
    UIBindCDETable* table = nullptr;
};

TEST_F(CDETableTest, ForwardsEnableStartDisableAndDestroyToTheBoundObject) {
    Tracked ui("ui");
    table->BindUIBase(&ui);
    // Connected after binding, the order used throughout: binding another object drops the
    // delegates already set, so delegates set too early could be lost.
    ui.Connect(*table);

    // Each row starts from the state the row before it left, so the order matters. Start comes
    // with the first frame rather than with activation, and does not come again on the second
    // frame. Destroying the object while it is active gives disable first, then destroy.
    const struct {
        const char* step;
        std::function<void()> act;
        Lines trace;
    } steps[] = {
        {"activate", [&] { object->SetActive(true); }, {"ui.enable"}},
        {"first frame", [&] { player.Step(); }, {"ui.start"}},
        {"second frame", [&] { player.Step(); }, {}},
        {"deactivate", [&] { object->SetActive(false); }, {"ui.disable"}},
        {"activate again", [&] { object->SetActive(true); }, {"ui.enable"}},
        {"destroy",
         [&] { engine::Object::DestroyImmediate(object); },
         {"ui.disable", "ui.destroy"}},
    };
    // Drops whatever was recorded so far, so the first row is compared with its own lines alone.
    // TakeTrace empties the trace, which is also why the second frame can expect nothing.
    TakeTrace();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(TakeTrace(), s.trace);
    }
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(CDETableTest, UnsetDelegatesAreSkipped) {
    // No delegate is set here. Calling an empty std::function throws std::bad_function_call, so
    // the empty error list at the end shows that the table tests each one before calling it.
    BaseComponent ui;
    table->BindUIBase(&ui);
    object->SetActive(true);
    player.Step();
    // The object is still active, so this passes through the disable delegate as well as the
    // destroy one.
    engine::Object::DestroyImmediate(object);
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(CDETableTest, ADelegateThatThrowsIsLoggedAndRaisedAgain) {
    BaseComponent ui;
    table->BindUIBase(&ui);
    // The exception leaves the delegate inside SetActive(true), so the table's enable hook is the
    // code that has to log it and pass it on.
    table->UIBaseOnEnable = [] { throw std::runtime_error("enable failed"); };
    object->SetActive(true);  // the engine catches what the hook raises again, and logs it too
    const Lines errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "enable failed");
    // The first record is the table's own, and its context is the name of the scene object the
    // table sits on.
    EXPECT_EQ(log->Records().front().context, "Panel");
    // One line from the table and at least one from the engine. If the table logged without
    // raising again, there would be just one.
    EXPECT_GE(errors.size(), 2u);
}

TEST_F(CDETableTest, BindingASecondObjectLogsOnceKeepsItAndDropsTheFirstOnesDelegates) {
    Tracked first("first");
    Tracked second("second");
    table->BindUIBase(&first);
    first.Connect(*table);
    EXPECT_EQ(Errors(), Lines{});

    table->BindUIBase(&second);
    // An error is logged, yet the new binding still takes effect. The line appears once, and the
    // first binding above logged nothing.
    EXPECT_EQ(Errors(), Lines{"Panel m_UIBase 已存在 请检查为何重复调用"});
    EXPECT_EQ(table->BoundUIBase(), &second);

    // The second object's initialisation failed before it set its delegates: the table's
    // notifications must not run the first object's steps.
    TakeTrace();
    // Enable, start and disable all pass here with no delegate set. A leftover from the first
    // object would show up as "first.enable", "first.start" or "first.disable".
    object->SetActive(true);
    player.Step();
    object->SetActive(false);
    EXPECT_EQ(TakeTrace(), Lines{});

    second.Connect(*table);
    object->SetActive(true);
    // Start is not expected: no frame has been stepped since the delegates were connected.
    EXPECT_EQ(TakeTrace(), Lines{"second.enable"});
}

TEST_F(CDETableTest, NothingIsForwardedToABoundObjectThatIsGone) {
    auto ui = std::make_unique<Tracked>("ui");
    table->BindUIBase(ui.get());
    ui->Connect(*table);
    // The delegates stay set but now hold a dangling `this`. The empty trace after activation, a
    // frame and destruction means the table noticed that its bound object was gone and did not
    // call them.
    ui.reset();

    TakeTrace();
    object->SetActive(true);
    player.Step();
    engine::Object::DestroyImmediate(object);
    EXPECT_EQ(TakeTrace(), Lines{});
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(CDETableTest, NestedObjectsAreFoundByNameAndTheFirstOfANameIsKept) {
    Badge first;
    BaseView second;
    BaseComponent other;
    table->AddUIBase("u_ComBadge", &first);
    table->AddUIBase("u_ComOther", &other);
    EXPECT_EQ(Errors(), Lines{});

    // A different object under a name in use: the call is logged and ignored, and the entry keeps
    // pointing to `first`.
    table->AddUIBase("u_ComBadge", &second);
    EXPECT_EQ(Errors(), Lines{"Panel 已存在 u_ComBadge 请检查为何重复添加 是否存在同名组件"});
    EXPECT_EQ(table->FindUIBase("u_ComBadge"), &first);
    EXPECT_EQ(table->FindUIBase<Badge>("u_ComBadge"), &first);

    // Errors() keeps returning earlier lines until the log is cleared, so the duplicate's line has
    // to go before the failed lookups are counted.
    log->Clear();
    EXPECT_EQ(table->FindUIBase("u_ComNone"), nullptr);
    EXPECT_EQ(table->FindUIBase<Badge>("u_ComNone"), nullptr);
    // The untyped and the typed lookup log one line each. The extra parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Errors(), (Lines{"Panel 不存在 u_ComNone 请检查", "Panel 不存在 u_ComNone 请检查"}));

    // The name exists but its object is not a Badge. That throws instead of giving null, so a null
    // from the typed form means that no object was found under the name.
    EXPECT_THROW(table->FindUIBase<Badge>("u_ComOther"), LumoBind::UIBindTypeMismatch);
}

TEST_F(CDETableTest, ANestedObjectThatIsGoneIsNotFoundAndItsNameIsFreeAgain) {
    auto gone = std::make_unique<BaseComponent>();
    table->AddUIBase("u_ComItem", gone.get());
    gone.reset();

    // The name was added, but its object has been freed. The lookup answers and logs just as it
    // does for a name that was never added.
    EXPECT_EQ(table->FindUIBase("u_ComItem"), nullptr);
    EXPECT_EQ(Errors(), Lines{"Panel 不存在 u_ComItem 请检查"});

    log->Clear();
    BaseComponent again;
    // The stale entry does not count as a duplicate: nothing is logged and the new object takes
    // over the name.
    table->AddUIBase("u_ComItem", &again);
    EXPECT_EQ(Errors(), Lines{});
    EXPECT_EQ(table->FindUIBase("u_ComItem"), &again);
}

// A panel template: its root table names the root's lookup tables, the nested item's table and
// the panel's view layout.
const char* const kPanelTemplate = R"({"objects": [
  {"name": "ShopPanel", "components": [
    {"type": "LumoBind.UIBindComponentTable"},
    {"type": "LumoBind.UIBindDataTable"},
    {"type": "LumoBind.UIBindEventTable"},
    {"type": "LumoFramework.UIBindCDETable", "fields": {
      "ComponentTable": {"object": "", "component": "LumoBind.UIBindComponentTable"},
      "DataTable": {"object": "", "component": "LumoBind.UIBindDataTable"},
      "EventTable": {"object": "", "component": "LumoBind.UIBindEventTable"},
      "PkgName": "Shop", "ResName": "ShopPanel",
      "AllChildCdeTable": [{"object": "Item", "component": "LumoFramework.UIBindCDETable"}],
      "IsSplitData": true,
      "PanelSplitData": {
        "Panel": {"object": ""},
        "AllViewParent": {"object": "Views", "component": "engine.RectTransform"},
        "AllCommonView": [{"object": "Views/GoodsViewParent", "component": "engine.RectTransform"}],
        "AllCreateView": [],
        "AllPopupViewParent": null,
        "AllPopupView": []}}}]},
  {"name": "Item", "parent": 0, "rectTransform": {}, "components": [
    {"type": "LumoFramework.UIBindCDETable", "fields": {"PkgName": "Shop", "ResName": "ShopItem"}}]},
  {"name": "Views", "parent": 0, "rectTransform": {}},
  {"name": "GoodsViewParent", "parent": 2, "rectTransform": {}}
]})";

// Parents in the template are indices into its object list: ShopPanel is 0, Item 1, Views 2, so
// GoodsViewParent with parent 2 sits under Views. References are paths from the root, as in
// "Views/GoodsViewParent".
TEST_F(CDETableTest, StoredFieldsReachTheTablesAndObjectsOfTheInstance) {
    auto asset = engine::TemplateAsset::FromJson(nlohmann::ordered_json::parse(kPanelTemplate),
                                                 "ShopPanel", {}, "ShopPanel.json");
    ASSERT_NE(asset, nullptr);
    SceneObject* panel = engine::Instantiate(*asset);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Errors(), Lines{});

    auto* root = panel->GetComponent<UIBindCDETable>();
    ASSERT_NE(root, nullptr);
    // Compared with components fetched from the instance itself, so a reference that still led to
    // the template would fail.
    EXPECT_EQ(root->ComponentTable.Get(), panel->GetComponent<LumoBind::UIBindComponentTable>());
    EXPECT_EQ(root->DataTable.Get(), panel->GetComponent<LumoBind::UIBindDataTable>());
    EXPECT_EQ(root->EventTable.Get(), panel->GetComponent<LumoBind::UIBindEventTable>());
    EXPECT_EQ(root->PkgName, "Shop");
    EXPECT_EQ(root->ResName, "ShopPanel");
    EXPECT_TRUE(root->IsSplitData);

    SceneObject* item = panel->transform()->Find("Item")->sceneObject();
    ASSERT_EQ(root->AllChildCdeTable.size(), 1u);
    EXPECT_EQ(root->AllChildCdeTable[0].Get(), item->GetComponent<UIBindCDETable>());
    EXPECT_EQ(root->AllChildCdeTable[0]->ResName, "ShopItem");
    // Item's table stores no child list in the template, so the field keeps its empty default.
    EXPECT_TRUE(root->AllChildCdeTable[0]->AllChildCdeTable.empty());

    const UIPanelSplitData& split = root->PanelSplitData;
    EXPECT_EQ(split.Panel.Get(), panel);
    EXPECT_EQ(
        split.AllViewParent.Get(),
        panel->transform()->Find("Views")->sceneObject()->GetComponent<engine::RectTransform>());
    ASSERT_EQ(split.AllCommonView.size(), 1u);
    EXPECT_EQ(split.AllCommonView[0]->sceneObject()->name(), "GoodsViewParent");
    EXPECT_TRUE(split.AllCreateView.empty());
    // A stored null becomes an empty reference and logs no error.
    EXPECT_EQ(split.AllPopupViewParent.Get(), nullptr);
    EXPECT_TRUE(split.AllPopupView.empty());
    // Instantiating fills in stored fields and nothing more. No UI object is bound until
    // BindUIBase is called.
    EXPECT_EQ(root->BoundUIBase(), nullptr);
}

}  // namespace
}  // namespace cdetabletest
