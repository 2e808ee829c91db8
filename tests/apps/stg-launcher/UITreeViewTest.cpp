// The terminal's view of the game's UI tree, on a small tree built by hand: the layers front-most
// first, the panels on them, the nested views and items with the texts they show.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/stg-launcher/UITreeView.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/support/PlayerTest.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBindCDETable.h"

namespace {

using namespace LumoFramework;
using engine::SceneObject;
using Lines = std::vector<std::string>;

class ShopPanel : public BasePanel {};
class BagPanel : public BasePanel {};

// Cells 50 high, each a UI object with a text that names its item; returned ones wait under a
// hidden cache.
class GoodsCells : public engine::LoopScrollPrefabSource, public engine::LoopScrollDataSource {
public:
    // The cache hangs under the list object itself, so the expected lines also show that neither
    // it nor the cells in it are listed.
    explicit GoodsCells(engine::Transform* cacheParent)
        : cache(SceneObject::CreateUI("Cache", cacheParent)) {
        // Cells parked here keep their own active flag and are hidden through this parent.
        cache->SetActive(false);
    }
    virtual ~GoodsCells() = default;

    // Makes a new cell on each call and ignores the index; returned cells stay in the cache and
    // are not handed out again.
    SceneObject* GetObject(int) override {
        SceneObject* cell = SceneObject::CreateUI("Cell", cache->transform());
        cell->GetComponent<engine::RectTransform>()->SetSizeDelta({300.0f, 50.0f});
        // The table gets no UI object, which is why the cells are expected as "unbound".
        cell->AddComponent<UIBindCDETable>();
        SceneObject::CreateUI("Name", cell->transform())->AddComponent<engine::Text>();
        return cell;
    }
    void ReturnObject(engine::Transform* cell) override {
        cell->SetParent(cache->transform(), false);
    }
    void ProvideData(engine::Transform* cell, int index) override {
        // Relies on the child name given in GetObject. The index counts from 0 and the text from
        // 1, so index 40 reads "Goods 41".
        cell->Find("Name")->sceneObject()->GetComponent<engine::Text>()->SetText(
            "Goods " + std::to_string(index + 1));
    }

    // A plain pointer into the scene tree; this class does not destroy the object.
    SceneObject* cache;
};

class UITreeViewTest : public stg_test::PlayerTest {
protected:
    // Each test starts with a standing root; the last one rebuilds it for each of its cases.
    UITreeViewTest() { BuildRoot(); }

    // The root as the panel manager's start leaves it: the template's canvas and layer root, the
    // seven layers (three here) and the input block.
    void BuildRoot() {
        root = SceneObject::Create("LumoRoot");
        canvas = SceneObject::CreateUI("Canvas", root->transform());
        canvas->AddComponent<engine::Canvas>();
        layerRoot = SceneObject::CreateUI("LumoLayerRoot", canvas->transform());
        // Neither this object nor LayerBlock below is in any expected output, so children of the
        // layer root that are not layers must be left out.
        SceneObject::CreateUI("Background", layerRoot->transform());  // the template's own
        // Created back to front: the expected text lists Layer0-Top first, the reverse of this
        // sibling order.
        for (const char* name : {"Layer6-Cache", "Layer3-Panel", "Layer0-Top"})
            SceneObject::CreateUI(name, layerRoot->transform());
        SceneObject::CreateUI("LayerBlock", layerRoot->transform())->SetActive(false);
    }

    // Callers use the result unchecked, so pass a name that BuildRoot created.
    engine::Transform* Layer(const char* name) const { return layerRoot->transform()->Find(name); }

    // Makes a UI object with a bind table. The expected kind follows the bound object: a BasePanel
    // reads "panel", a BaseView "view", a BaseComponent "component", and a null `ui` leaves the
    // table "unbound".
    static SceneObject* UIObject(const char* name, engine::Transform* parent, UIBase* ui) {
        SceneObject* object = SceneObject::CreateUI(name, parent);
        auto* table = object->AddComponent<UIBindCDETable>();
        if (ui != nullptr) table->BindUIBase(ui);
        return object;
    }

    template <class T = engine::Text>
    static SceneObject* Label(const char* name, engine::Transform* parent, const char* text) {
        SceneObject* object = SceneObject::CreateUI(name, parent);
        object->AddComponent<T>()->SetText(text);
        return object;
    }

    // A shown shop panel with a view (holding a component) and an unbound item, in front of a
    // hidden bag panel; and a cached panel.
    void BuildPanels() {
        // The bag is created before the shop, so it is the earlier sibling and is expected after
        // it.
        SceneObject* bag = UIObject("BagPanel", Layer("Layer3-Panel"), &bagPanel);
        Label("Title", bag->transform(), "Bag");
        // A hidden panel keeps its own line but loses its contents, so "Bag" must not appear.
        bag->SetActive(false);

        SceneObject* shop = UIObject("ShopPanel", Layer("Layer3-Panel"), &shopPanel);
        Label("Title", shop->transform(), "Shop");
        // Views and GoodsViewParent have no bind table. They get no line and add no indentation:
        // GoodsView is expected at the same depth as the shop's Title.
        SceneObject* views = SceneObject::CreateUI("Views", shop->transform());
        SceneObject* parent = SceneObject::CreateUI("GoodsViewParent", views->transform());
        SceneObject* goods = UIObject("GoodsView", parent->transform(), &goodsView);
        // The expected line is "Name: Sword", so the markup tags must not reach the output.
        Label<engine::RichText>("Name", goods->transform(), "<b>Sword</b>");
        // An inactive label is left out altogether, unlike an inactive panel.
        Label("Secret", goods->transform(), "hidden text")->SetActive(false);
        SceneObject* badge = UIObject("Badge", goods->transform(), &badgeItem);
        Label("Stars", badge->transform(), "3/5");
        SceneObject* item = UIObject("Item", shop->transform(), nullptr);
        Label("Count", item->transform(), "3");
        Label("Gold", shop->transform(), "120");

        UIObject("MailPanel", Layer("Layer6-Cache"), &mailPanel)->SetActive(false);
    }

    // A list 150 high (three cells) of `count` goods on a shown panel.
    engine::LoopScrollRect* BuildList(int count) {
        SceneObject* panel = UIObject("ShopPanel", Layer("Layer3-Panel"), &shopPanel);
        SceneObject* object = SceneObject::CreateUI("GoodsList", panel->transform());
        // With cells 50 high, a height of 150 holds exactly three, the window size the list test
        // counts on.
        object->GetComponent<engine::RectTransform>()->SetSizeDelta({300.0f, 150.0f});
        SceneObject* content = SceneObject::CreateUI("Content", object->transform());
        // The list is given plain pointers to this source, so the fixture owns it beyond the end
        // of this call.
        cells = std::make_unique<GoodsCells>(object->transform());
        auto* list = object->AddComponent<engine::LoopVerticalScrollRect>();
        list->SetContent(content->GetComponent<engine::RectTransform>());
        list->SetPrefabSource(cells.get());
        list->SetDataSource(cells.get());
        list->SetTotalCount(count);
        list->RefillCells();  // a count fills nothing until the list is filled
        return list;
    }

    std::unique_ptr<GoodsCells> cells;
    SceneObject* root = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* layerRoot = nullptr;
    // The bind tables are given the addresses of these objects, so they live in the fixture and
    // not in the functions that build the tree.
    ShopPanel shopPanel;
    BagPanel bagPanel;
    // A ShopPanel bound to an object named "MailPanel": the expected line carries the object's
    // name, not the class's.
    ShopPanel mailPanel;
    BaseView goodsView;
    BaseComponent badgeItem;
};

TEST_F(UITreeViewTest, ShowsTheLayersFrontFirstWithThePanelsViewsAndTexts) {
    BuildPanels();
    EXPECT_EQ(UITreeLines(), (Lines{
                                 "LumoRoot",
                                 "  Layer0-Top",
                                 "  Layer3-Panel",
                                 "    ShopPanel  panel  shown",
                                 "      Title: Shop",
                                 "      GoodsView  view  shown",
                                 "        Name: Sword",
                                 "        Badge  component  shown",
                                 "          Stars: 3/5",
                                 "      Item  unbound  shown",
                                 "        Count: 3",
                                 "      Gold: 120",
                                 "    BagPanel  panel  hidden",
                                 "  Layer6-Cache",
                                 "    MailPanel  panel  hidden",
                             }));
}

// Changes a finished tree and expects the current state: the shop loses its contents and the bag
// shows its new title. The order stays that of the siblings, so the hidden shop still comes first.
TEST_F(UITreeViewTest, FollowsTheSceneFromOneCallToTheNext) {
    BuildPanels();
    Layer("Layer3-Panel")->Find("ShopPanel")->sceneObject()->SetActive(false);
    Layer("Layer3-Panel")->Find("BagPanel")->sceneObject()->SetActive(true);
    Layer("Layer3-Panel")
        ->Find("BagPanel/Title")
        ->sceneObject()
        ->GetComponent<engine::Text>()
        ->SetText("Bag (2)");
    EXPECT_EQ(UITreeLines(), (Lines{
                                 "LumoRoot",
                                 "  Layer0-Top",
                                 "  Layer3-Panel",
                                 "    ShopPanel  panel  hidden",
                                 "    BagPanel  panel  shown",
                                 "      Title: Bag (2)",
                                 "  Layer6-Cache",
                                 "    MailPanel  panel  hidden",
                             }));
}

TEST_F(UITreeViewTest, AListShowsTheWindowOfItemsItsCellsHold) {
    engine::LoopScrollRect* list = BuildList(100);
    const Lines top = {"LumoRoot", "  Layer0-Top", "  Layer3-Panel", "    ShopPanel  panel  shown"};
    // Cells are expected one level below the list, so the Content object between them gets no
    // line.
    const auto cell = [](int item) {
        return Lines{"        Cell  unbound  shown",
                     "          Name: Goods " + std::to_string(item)};
    };
    // `first` is the item number counted from 1; three cells follow, matching the height of the
    // list.
    const auto expected = [&](const char* window, int first) {
        Lines lines = top;
        lines.push_back(std::string("      GoodsList  list  ") + window);
        for (int item = first; item < first + 3; ++item)
            for (const std::string& line : cell(item)) lines.push_back(line);
        lines.push_back("  Layer6-Cache");
        return lines;
    };
    EXPECT_EQ(UITreeLines(), expected("items 1-3 of 100", 1));
    // The cell index counts from 0, so 40 puts item 41 at the top and the window reads 41-43. The
    // new window is checked after one frame.
    list->ScrollToCell(40, 0.0f);
    player.StepFrames(1);
    EXPECT_EQ(UITreeLines(), expected("items 41-43 of 100", 41));

    // No frame is stepped after this: the list must read "empty", without cell lines, straight
    // away.
    list->SetTotalCount(0);
    EXPECT_EQ(UITreeLines(),
              (Lines{"LumoRoot", "  Layer0-Top", "  Layer3-Panel", "    ShopPanel  panel  shown",
                     "      GoodsList  list  empty", "  Layer6-Cache"}));
}

TEST_F(UITreeViewTest, NoTreeWithoutAStandingUIRoot) {
    // Each case breaks one condition for a standing UI root. The lambdas capture `this` and read
    // root, canvas and layerRoot when called, so they act on the tree just rebuilt, not on the one
    // that stood when the table was made.
    const struct {
        const char* label;
        std::function<void()> change;
    } cases[] = {
        {"the root inactive", [this] { root->SetActive(false); }},
        {"the root named otherwise", [this] { root->SetName("LumoRoot(Clone)"); }},
        {"no canvas",
         [this] { engine::Object::DestroyImmediate(canvas->GetComponent<engine::Canvas>()); }},
        {"no layer root", [this] { layerRoot->SetName("Layers"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each change damages the tree, so every case starts from a new player and a new root.
        RestartPlayer();
        BuildRoot();
        // Shows that the tree is there before the change, so the missing result afterwards comes
        // from the change alone.
        ASSERT_NE(UITreeLines(), std::nullopt);
        c.change();
        EXPECT_EQ(UITreeLines(), std::nullopt);
    }
}

}  // namespace
