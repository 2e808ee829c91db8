// The terminal's view of the game's UI tree, on a small tree built by hand: the layers front-most
// first, the panels on them, the nested views and items with the texts they show.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/stg-launcher/UITreeView.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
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

class UITreeViewTest : public stg_test::PlayerTest {
protected:
    UITreeViewTest() { BuildRoot(); }

    // The root as the panel manager's start leaves it: the template's canvas and layer root, the
    // seven layers (three here) and the input block.
    void BuildRoot() {
        root = SceneObject::Create("LumoRoot");
        canvas = SceneObject::CreateUI("Canvas", root->transform());
        canvas->AddComponent<engine::Canvas>();
        layerRoot = SceneObject::CreateUI("LumoLayerRoot", canvas->transform());
        SceneObject::CreateUI("Background", layerRoot->transform());  // the template's own
        for (const char* name : {"Layer6-Cache", "Layer3-Panel", "Layer0-Top"})
            SceneObject::CreateUI(name, layerRoot->transform());
        SceneObject::CreateUI("LayerBlock", layerRoot->transform())->SetActive(false);
    }

    engine::Transform* Layer(const char* name) const { return layerRoot->transform()->Find(name); }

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
        SceneObject* bag = UIObject("BagPanel", Layer("Layer3-Panel"), &bagPanel);
        Label("Title", bag->transform(), "Bag");
        bag->SetActive(false);

        SceneObject* shop = UIObject("ShopPanel", Layer("Layer3-Panel"), &shopPanel);
        Label("Title", shop->transform(), "Shop");
        SceneObject* views = SceneObject::CreateUI("Views", shop->transform());
        SceneObject* parent = SceneObject::CreateUI("GoodsViewParent", views->transform());
        SceneObject* goods = UIObject("GoodsView", parent->transform(), &goodsView);
        Label<engine::RichText>("Name", goods->transform(), "<b>Sword</b>");
        Label("Secret", goods->transform(), "hidden text")->SetActive(false);
        SceneObject* badge = UIObject("Badge", goods->transform(), &badgeItem);
        Label("Stars", badge->transform(), "3/5");
        SceneObject* item = UIObject("Item", shop->transform(), nullptr);
        Label("Count", item->transform(), "3");
        Label("Gold", shop->transform(), "120");

        UIObject("MailPanel", Layer("Layer6-Cache"), &mailPanel)->SetActive(false);
    }

    SceneObject* root = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* layerRoot = nullptr;
    ShopPanel shopPanel;
    BagPanel bagPanel;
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

TEST_F(UITreeViewTest, NoTreeWithoutAStandingUIRoot) {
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
        RestartPlayer();
        BuildRoot();
        ASSERT_NE(UITreeLines(), std::nullopt);
        c.change();
        EXPECT_EQ(UITreeLines(), std::nullopt);
    }
}

}  // namespace
