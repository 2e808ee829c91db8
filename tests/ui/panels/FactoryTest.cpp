// The UI object factory: nested creation and its order, activation during creation, placement,
// plain copies, and what each failure logs and leaves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UITestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "tests/support/Trace.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/LumoReleaseInstantiate.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"

namespace factorytest {

// Each records its construction by class, and its initialisation by object and active flag.
template <const char* Name>
class Traced : public LumoFramework::BaseComponent {
public:
    // Records the class name because the owner is not asked for until Initialize, where the
    // object's name and active flag can be read.
    Traced() { stg_test::Trace().push_back(std::string("new ") + Name); }

protected:
    void Initialize() override {
        // The suffix appears only when the object's own flag is off, so a plain "init B" for an
        // inactive template object proves that it was switched on during creation.
        stg_test::Trace().push_back("init " + OwnerObject()->name() +
                                    (OwnerObject()->activeSelf() ? "" : " (inactive)"));
    }
};

// A string literal cannot be a template argument, so each name is an array with linkage. Each
// array also makes its Traced a separate class.
inline constexpr char kRoot[] = "RootUI";
inline constexpr char kItem[] = "ItemUI";
inline constexpr char kBadge[] = "BadgeUI";
using RootUI = Traced<kRoot>;
using ItemUI = Traced<kItem>;
using BadgeUI = Traced<kBadge>;

}  // namespace factorytest

// Registered at global scope under qualified aliases. Since the three are distinct types,
// dynamic_cast can tell in the tests which class was created for an object.
STG_REGISTER_TYPE(factorytest::RootUI, LumoFramework::BaseComponent, "tests.factory.RootUI");
STG_REGISTER_TYPE(factorytest::ItemUI, LumoFramework::BaseComponent, "tests.factory.ItemUI");
STG_REGISTER_TYPE(factorytest::BadgeUI, LumoFramework::BaseComponent, "tests.factory.BadgeUI");

namespace factorytest {
namespace {

using namespace LumoFramework;
using engine::SceneObject;
using nlohmann::ordered_json;
using panelstest::Lines;
using stg_test::TakeTrace;

// One template object: its name, parent index, active flag, and the table's record names and
// nested tables (object references), or no table when `pkg` is null.
ordered_json Object(const std::string& name, int parent, const char* pkg = nullptr,
                    const char* res = nullptr, ordered_json children = ordered_json::array(),
                    bool active = true) {
    ordered_json object = {{"name", name}};
    // A negative parent marks the root, for which the key is left out.
    if (parent >= 0) object["parent"] = parent;
    if (!active) object["active"] = false;
    object["rectTransform"] = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
    if (pkg != nullptr) {
        // Built as an array of its own because a `{}` passed for `children` becomes a JSON null.
        // Looping over null yields nothing, so the stored list is then empty rather than null.
        ordered_json tables = ordered_json::array();
        for (const auto& child : children) {
            // A null child is kept as a null entry instead of being dropped, so a test can store a
            // list with a hole in it. Other children are paths such as "A/Inner" or object indices
            // such as 1; both go straight into "object".
            tables.push_back(child.is_null()
                                 ? ordered_json(nullptr)
                                 : ordered_json{{"object", child},
                                                {"component", "LumoFramework.UIBindCDETable"}});
        }
        object["components"] = {
            {{"type", "LumoFramework.UIBindCDETable"},
             {"fields", {{"PkgName", pkg}, {"ResName", res}, {"AllChildCdeTable", tables}}}}};
    }
    return object;
}

// Works with three records, Test/Root, Test/Item and Test/Badge, each tied to its own traced
// class. Templates are added by each test, so a record without a template and a template without a
// record can both be tried.
class FactoryTest : public panelstest::UITest {
protected:
    FactoryTest() {
        // Set before InitAllBind, so that the records are there when the bindings are built.
        UIBindHelper::SetInternalGameGetUIBindVoFunc([] {
            return std::vector<UIBindVo>{
                UIBindVo::Of<BaseComponent, RootUI, RootUI>("Test", "Root"),
                UIBindVo::Of<BaseComponent, ItemUI, ItemUI>("Test", "Item"),
                UIBindVo::Of<BaseComponent, BadgeUI, BadgeUI>("Test", "Badge"),
            };
        });
        EXPECT_TRUE(UIBindHelper::InitAllBind());
        parent = SceneObject::CreateUI("Parent")->GetComponent<engine::RectTransform>();
    }

    // Root with A (holding Inner) and an inactive B, listed A then B.
    void AddNestedRoot(bool rootActive = true) {
        // The indices are Root 0, A 1, Inner 2 and B 3, so Inner's parent 1 is A. The reference in
        // A's list is still written from the root, as "A/Inner".
        loader.Add("Root", {{"objects",
                             {Object("Root", -1, "Test", "Root", {"A", "B"}, rootActive),
                              Object("A", 0, "Test", "Item", {"A/Inner"}),
                              Object("Inner", 1, "Test", "Badge"),
                              Object("B", 0, "Test", "Item", {}, false)}}});
    }

    engine::RectTransform* parent = nullptr;
};

TEST_F(FactoryTest, NestedObjectsAreCreatedBeforeTheirParentInListOrder) {
    AddNestedRoot();
    // Drops lines recorded during set-up, so the trace below holds the creation alone.
    TakeTrace();
    UIBase* root = LumoFactory::Instantiate("Test", "Root", parent);
    ASSERT_NE(root, nullptr);
    // Constructors parent before child, initialisation child before parent; an inactive child is
    // active while it is created.
    EXPECT_EQ(TakeTrace(), (Lines{"new ItemUI", "new BadgeUI", "init Inner", "init A", "new ItemUI",
                                  "init B", "new RootUI", "init Root(Clone)"}));
    EXPECT_TRUE(Errors().empty());

    auto* table = root->OwnerObject()->GetComponent<UIBindCDETable>();
    UIBase* a = table->FindUIBase("A");
    UIBase* b = table->FindUIBase("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->OwnerObject()->name(), "A");
    // "init B" above had no inactive suffix, so B was active while it was created and its stored
    // state was put back afterwards.
    EXPECT_FALSE(b->ActiveSelf());
    // Inner is found through A's table, because it is A's list that names it. Each nested object
    // is added to the table that lists it.
    UIBase* inner = a->OwnerObject()->GetComponent<UIBindCDETable>()->FindUIBase("Inner");
    ASSERT_NE(inner, nullptr);
    // `inner` is not null, so the comparison fails if the cast gives null, that is, if the object
    // is of another class.
    EXPECT_EQ(dynamic_cast<BadgeUI*>(inner), inner);
    EXPECT_EQ(root->OwnerRect()->parent(), parent);
}

TEST_F(FactoryTest, AnInactiveTemplateIsActiveWhileItsObjectsAreCreatedAndInactiveAgainAfter) {
    AddNestedRoot(false);
    TakeTrace();
    // No package or resource name is passed: the typed form finds them through the record of
    // RootUI.
    RootUI* root = LumoFactory::Instantiate<RootUI>(parent);
    ASSERT_NE(root, nullptr);
    // The last line carries no "(inactive)", so the root was active up to its own initialisation.
    // The next check shows it switched off again.
    EXPECT_EQ(TakeTrace().back(), "init Root(Clone)");
    EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(FactoryTest, TwoNestedObjectsOfOneNameBothGetAnObjectAndTheFirstIsFound) {
    // The children are given by index, since the path "X" could not tell the two objects apart.
    loader.Add("Root", {{"objects",
                         {Object("Root", -1, "Test", "Root", {1, 2}),
                          Object("X", 0, "Test", "Item"), Object("X", 0, "Test", "Badge")}}});
    TakeTrace();
    UIBase* root = LumoFactory::Instantiate("Test", "Root", parent);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TakeTrace(), (Lines{"new ItemUI", "init X", "new BadgeUI", "init X", "new RootUI",
                                  "init Root(Clone)"}));
    // The table refuses the second X after its UI object has been made, which is why both
    // initialisations are in the trace although one X can be found.
    EXPECT_EQ(Errors(), (Lines{"Root(Clone) 已存在 X 请检查为何重复添加 是否存在同名组件"}));
    auto* table = root->OwnerObject()->GetComponent<UIBindCDETable>();
    // An ItemUI under the name means the first entry of the list won; the second would be a
    // BadgeUI.
    EXPECT_NE(dynamic_cast<ItemUI*>(table->FindUIBase("X")), nullptr);
}

TEST_F(FactoryTest, AMissingNestedTableOrRecordIsLoggedAndSkipped) {
    // The two bad entries stand before the good one, so creating A shows that the loop goes on
    // after each failure. Test/Unknown has no record in the fixture.
    loader.Add("Root", {{"objects",
                         {Object("Root", -1, "Test", "Root", {nullptr, "Stray", "A"}),
                          Object("Stray", 0, "Test", "Unknown"), Object("A", 0, "Test", "Item")}}});
    TakeTrace();
    UIBase* root = LumoFactory::Instantiate("Test", "Root", parent);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TakeTrace(), (Lines{"new ItemUI", "init A", "new RootUI", "init Root(Clone)"}));
    EXPECT_EQ(Errors(),
              (Lines{"Root(Clone) 存在null对象的childCde 检查是否因为删除或丢失或未重新生成",
                     "未获取到这个包信息 请检查  Test Unknown"}));
}

TEST_F(FactoryTest, DestroyingACreatedObjectGivesItsTemplateBack) {
    AddNestedRoot();
    UIBase* root = LumoFactory::Instantiate("Test", "Root", parent);
    ASSERT_NE(root, nullptr);
    // A Ref turns null when its object is destroyed. The raw `root` must not be used after the
    // frame below.
    const engine::Ref<UIBase> kept(root);
    EXPECT_EQ(CountOf("Test", "Root"), 1);
    engine::Object::Destroy(root->OwnerObject());
    // Destroy takes effect with the frame, so the count and the Ref are read after it.
    player.StepFrames(1);
    EXPECT_EQ(CountOf("Test", "Root"), 0);
    EXPECT_EQ(loader.released, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(kept.Get(), nullptr);  // gone with its scene object
}

TEST_F(FactoryTest, ACopyWithoutAComponentTableIsDestroyedAndGivesItsTemplateBack) {
    // Object() without a package adds no components. The template is stored as "Root" while its
    // object is called "Bare", and both the log line and the search below use the object's name
    // with "(Clone)" added.
    loader.Add("Root", {{"objects", {Object("Bare", -1)}}});
    EXPECT_EQ(LumoFactory::Instantiate("Test", "Root", parent), nullptr);
    EXPECT_EQ(Errors(), (Lines{"Bare(Clone) 没有 UIBindCDETable 组件 无法创建 请检查"}));
    // The template is given back before any frame is stepped; the copy itself is looked for only
    // after one.
    EXPECT_EQ(CountOf("Test", "Root"), 0);
    player.StepFrames(1);
    EXPECT_EQ(SceneObject::Find("Bare(Clone)"), nullptr);
}

TEST_F(FactoryTest, ATemplateThatDoesNotLoadYieldsNoneAfterOneLine) {
    for (const bool async : {false, true}) {
        // Cleared for each form, since both are expected to log the same single line.
        log->Clear();
        UIBase* ui = nullptr;
        if (async) {
            // Test/Item has a record, but no template was added for it, so it is the load that
            // fails and not the lookup of the record.
            engine::Task<UIBase*> task = LumoFactory::InstantiateAsync("Test", "Item", parent);
            ASSERT_TRUE(task.IsCompleted());
            ui = task.Result();
        } else {
            ui = LumoFactory::Instantiate("Test", "Item", parent);
        }
        EXPECT_EQ(ui, nullptr) << async;
        EXPECT_EQ(Errors(), (Lines{"没有加载到这个资源 Test/Item"})) << async;
    }
}

TEST_F(FactoryTest, AsynchronousFormsPlaceWhatTheyCreate) {
    AddNestedRoot();
    engine::Task<RootUI*> task = LumoFactory::InstantiateAsync<RootUI>(parent);
    // The task is already complete on return with this loader, so the result can be read without
    // stepping a frame.
    ASSERT_TRUE(task.IsCompleted());
    RootUI* root = task.Result();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->OwnerRect()->parent(), parent);
    EXPECT_EQ(root->OwnerRect()->localPosition(), engine::Vector3::zero);
}

TEST_F(FactoryTest, ATypedFormRefusesAnObjectOfAnotherClass) {
    AddNestedRoot();
    const std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByPath("Test", "Root");
    ASSERT_TRUE(vo);
    // The record leads to a RootUI while the caller asks for an ItemUI. The mismatch throws
    // instead of returning null, which the other failures here use.
    EXPECT_THROW(LumoFactory::Instantiate<ItemUI>(*vo, parent), InvalidCastError);
}

TEST_F(FactoryTest, APlainCopyGivesItsTemplateBackWhenDestroyed) {
    // Test/Effect has no record, and a plain copy needs none. It has no component table either.
    loader.Add("Effect", {{"objects", {Object("Effect", -1)}}});
    SceneObject* copy = LumoFactory::InstantiateSceneObject("Test", "Effect");
    ASSERT_NE(copy, nullptr);
    // This component is on the copy because no UI object is there to give the template back when
    // the copy is destroyed.
    EXPECT_NE(copy->GetComponent<LumoReleaseInstantiate>(), nullptr);
    engine::Task<SceneObject*> second = LumoFactory::InstantiateSceneObjectAsync("Test", "Effect");
    ASSERT_TRUE(second.IsCompleted());
    ASSERT_NE(second.Result(), nullptr);
    // Each copy holds its own count, so destroying one of the two leaves the template in use with
    // a count of 1.
    EXPECT_EQ(CountOf("Test", "Effect"), 2);

    engine::Object::Destroy(copy);
    player.StepFrames(1);
    EXPECT_EQ(CountOf("Test", "Effect"), 1);

    EXPECT_EQ(LumoFactory::InstantiateSceneObject("Test", "Missing"), nullptr);
    EXPECT_EQ(Errors(), (Lines{"没有加载到这个资源 Test/Missing"}));
}

TEST_F(FactoryTest, ACommonObjectGetsItsUIObjectWithoutALoad) {
    AddNestedRoot();
    SceneObject* copy = LumoLoadHelper::LoadAssetInstantiate("Test", "Root");
    ASSERT_NE(copy, nullptr);
    // Forgets the load of the copy itself, so an empty list afterwards speaks for CreateCommon
    // alone.
    loader.calls.clear();
    SceneObject* a = copy->transform()->Find("A")->sceneObject();
    UIBase* item = LumoFactory::CreateCommon("Test", "Item", a);
    ASSERT_NE(item, nullptr);
    // The UI object is attached to the scene object passed in, and no new copy is made.
    EXPECT_EQ(item->OwnerObject(), a);
    EXPECT_TRUE(loader.calls.empty());
    // A name without a record gives null, even though the scene object does carry a table.
    EXPECT_EQ(LumoFactory::CreateCommon("Test", "Nothing", a), nullptr);
}

TEST_F(FactoryTest, DestroyingAUIObjectWhoseObjectIsGoneIsLogged) {
    // Never attached to a scene object and living on the stack. Destroy therefore has nothing to
    // destroy in the scene, and must log that without deleting the pointer it was given.
    ItemUI unbound;
    LumoFactory::Destroy(&unbound);
    EXPECT_EQ(Errors(), (Lines{"此UI 是空对象 请检查 "}));
}

}  // namespace
}  // namespace factorytest
