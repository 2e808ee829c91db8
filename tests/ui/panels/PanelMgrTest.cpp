// The panel manager's start with the real UI root template, its layers, disposal, the input
// block and the safe area.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UITestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/templates/Instantiate.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "foundation/CountDownMgr.h"
#include "foundation/MgrCenter.h"
#include "ui/panels/BaseView.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/detail/BlockCodes.h"
#include "ui/widgets/UIBlock.h"

namespace panelmgrtest {
namespace {

using namespace LumoFramework;
using engine::SceneObject;
using nlohmann::ordered_json;
using panelstest::Lines;

// Parses the file afresh at each call, so a caller may edit its copy without touching another's.
// Parsing throws if the file can't be read, which fails the test.
ordered_json RootTemplate() {
    std::ifstream file(std::string(UI_PANELS_RESOURCES_DIR) + "/Common/LumoRoot.json");
    return ordered_json::parse(file);
}

// Names come in sibling order, so comparing the list checks the order of the children as well as
// their presence.
std::vector<std::string> ChildNames(const engine::Transform* parent) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        names.push_back(parent->GetChild(i)->sceneObject()->name());
    }
    return names;
}

class PanelMgrTest : public panelstest::UITest {
protected:
    PanelMgrTest() {
        panelMgr = PanelMgr::Inst();
        // Supplies one bind record, for the resource "Tip" of the package "Test". It must be in
        // place before the start, which builds the registry from it.
        UIBindHelper::SetInternalGameGetUIBindVoFunc([] {
            return std::vector<UIBindVo>{UIBindVo::Of<BaseView, BaseView, BaseView>("Test", "Tip")};
        });
    }

    // Registers the manager as the game does and runs its start to its end.
    bool Start() {
        engine::Task<bool> started = MgrCenter::Inst()->Register(panelMgr.get());
        // The start may need several frames, so the player is stepped until the task completes,
        // ten frames at most; a start that hangs fails the test instead of blocking it.
        for (int frame = 0; frame < 10 && !started.IsCompleted(); ++frame) player.StepFrames(1);
        EXPECT_TRUE(started.IsCompleted());
        // The result is read only from a completed task, so an unfinished start counts as a failed
        // one.
        return started.IsCompleted() && started.Result();
    }
    // The countdown manager, registered: timed blocks end by its countdowns.
    void StartCountDowns() {
        engine::Task<bool> registered = MgrCenter::Inst()->Register(CountDownMgr::Inst().get());
        // No frame is stepped here, so this registration has to complete within the call.
        ASSERT_TRUE(registered.IsCompleted());
    }
    // Must run before Start, which asks the loader for the template by this name. The default
    // argument is evaluated at each call and so gives a new copy.
    void AddRoot(const ordered_json& json = RootTemplate()) { loader.Add("LumoRoot", json); }

    std::shared_ptr<PanelMgr> panelMgr;
};

TEST_F(PanelMgrTest, AnActiveRootInTheSceneIsUsedWithoutLoading) {
    const auto asset = engine::TemplateAsset::FromJson(RootTemplate(), "LumoRoot");
    SceneObject* existing = engine::Instantiate(*asset);
    // The manager is to find this root by its name. The loader has been given no template, and its
    // empty call list proves that nothing was asked of it.
    existing->SetName("LumoRoot");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(loader.calls.empty());
    EXPECT_EQ(panelMgr->UIRoot(), existing);
}

TEST_F(PanelMgrTest, ALoadedRootIsNamedLumoRootKeptAcrossLoadsAndPlaced) {
    AddRoot();
    ASSERT_TRUE(Start());
    EXPECT_EQ(loader.calls, (Lines{"LumoRoot"}));
    SceneObject* root = panelMgr->UIRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "LumoRoot");
    EXPECT_TRUE(root->isKeptAcrossLoads());
    EXPECT_EQ(root->transform()->position(), engine::Vector3(1000, 1000, 0));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PanelMgrTest, TheLayersStandInTheirOrderWithTheBlockLastAndInactive) {
    AddRoot();
    ASSERT_TRUE(Start());
    engine::RectTransform* layerRoot = panelMgr->UILayerRoot();
    ASSERT_NE(layerRoot, nullptr);
    EXPECT_EQ(ChildNames(layerRoot),
              (Lines{"Layer6-Cache", "Layer5-Bottom", "Layer4-Scene", "Layer3-Panel",
                     "Layer2-Popup", "Layer1-Tips", "Layer0-Top", "LayerBlock"}));
    // Layer numbers run against the sibling order: Cache is 6, so it is child 0 at z 6000, while
    // Top is 0, so it is child 6 at z 0.
    for (int number = 0; number <= 6; ++number) {
        engine::RectTransform* rect = panelMgr->GetLayerRect(static_cast<EPanelLayer>(number));
        ASSERT_NE(rect, nullptr) << number;
        EXPECT_EQ(rect->transform()->GetSiblingIndex(), static_cast<std::size_t>(6 - number));
        EXPECT_EQ(rect->localPosition(), engine::Vector3(0, 0, number * 1000.0f)) << number;
        EXPECT_EQ(rect->anchorMin(), engine::Vector2::zero);
        EXPECT_EQ(rect->anchorMax(), engine::Vector2::one);
        EXPECT_EQ(rect->sizeDelta(), engine::Vector2::zero);
    }
    EXPECT_EQ(panelMgr->UICache(), panelMgr->GetLayerRect(EPanelLayer::Cache));
    EXPECT_EQ(panelMgr->UIPanel(), panelMgr->GetLayerRect(EPanelLayer::Panel));

    // The seven layers take children 0 to 6, which leaves the block at index 7.
    SceneObject* block = layerRoot->GetChild(7)->sceneObject();
    EXPECT_FALSE(block->activeSelf());
    EXPECT_NE(block->GetComponent<UIBlock>(), nullptr);
    EXPECT_NE(block->GetComponent<engine::CanvasRenderer>(), nullptr);
    // An inactive block object means that input is allowed.
    EXPECT_TRUE(panelMgr->CanLayerBlockOption());

    engine::Camera* camera = panelMgr->UICamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->clearFlags(), engine::CameraClearFlags::Depth);
    EXPECT_TRUE(camera->orthographic());
    // The camera shares the layer root's x and y, read here from the live object, and only its z
    // is fixed, at -1000.
    const engine::Vector3 layerRootAt = layerRoot->localPosition();
    EXPECT_EQ(camera->transform()->localPosition(),
              engine::Vector3(layerRootAt.x, layerRootAt.y, -1000));
    engine::Canvas* canvas = panelMgr->UICanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode(), engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera(), camera);
    auto* scaler = panelMgr->UICanvasRoot()->GetComponent<engine::CanvasScaler>();
    EXPECT_EQ(scaler->uiScaleMode(), engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution(), engine::Vector2(1920, 1080));
}

TEST_F(PanelMgrTest, AStartThatFindsNoPartOfTheRootLogsItAndFails) {
    // The root template with one part taken out (and the canvas's reference to the camera).
    const auto without = [](const std::string& name, const std::string& component = {}) {
        ordered_json json = RootTemplate();
        for (auto& object : json["objects"]) {
            if (object["name"] == "UICanvas") {
                // Done for every variant, since a canvas that still named a removed camera would
                // refer to nothing. The canvas must be the first component of its object for index
                // 0 to reach it.
                object["components"][0]["fields"].erase("m_Camera");
            }
            if (object["name"] != name) continue;
            if (component.empty()) {
                // The object is renamed and stripped but stays in the array, so the other entries
                // keep their positions.
                object["name"] = "Renamed";
                object.erase("components");
                continue;
            }
            auto& components = object["components"];
            for (auto it = components.begin(); it != components.end(); ++it) {
                if ((*it)["type"] == component) {
                    components.erase(it);
                    // Erasing invalidates the iterator, so the loop must end here; one component
                    // per object is removed.
                    break;
                }
            }
        }
        return json;
    };
    const struct {
        const char* name;
        std::optional<ordered_json> root;
        const char* error;
    } cases[] = {
        {"no root", std::nullopt, "初始化错误 没有找到UIRoot"},
        {"no canvas", without("UICanvas", "engine.Canvas"), "初始化错误 没有找到UICanvas"},
        {"no layer root", without("LumoLayerRoot"), "初始化错误 没有找到UILayerRoot"},
        {"no camera", without("UICamera", "engine.Camera"), "初始化错误 没有找到UICamera"},
        {"no scaler", without("UICanvas", "engine.CanvasScaler"),
         "初始化错误 没有找到UICanvasRoot的CanvasScaler组件"},
    };
    for (const auto& c : cases) {
        // Each case needs a world without the previous root and manager. The singletons are
        // dropped before the player restarts and set up again after it, and the templates are
        // cleared so that an earlier case's root can't be loaded.
        SingletonMgr::ResetForTests();
        RestartPlayer();
        SingletonMgr::Initialize();
        loader.templates.clear();
        loader.Install();
        UIBindHelper::Reset();
        // The case without a template leaves the loader empty, so the load itself finds no root.
        if (c.root) AddRoot(*c.root);
        // Fetched again after the reset, because the fixture's pointer still holds the manager of
        // the previous case.
        panelMgr = PanelMgr::Inst();
        log->Clear();
        EXPECT_FALSE(Start()) << c.name;
        const Lines errors = Errors();
        ASSERT_FALSE(errors.empty()) << c.name;
        // Only the first line is compared; a failed start may log more after it.
        EXPECT_EQ(errors[0], c.error) << c.name;
        log->Clear();
        // No layer was registered by the failed start, so a lookup gives null and logs one line
        // naming the layer.
        EXPECT_EQ(panelMgr->GetLayerRect(EPanelLayer::Top), nullptr) << c.name;
        EXPECT_EQ(Errors(), (Lines{"没有这个层级 请检查 Top"})) << c.name;

        // Disposal after the failed start: nothing to tear down, nothing to log.
        log->Clear();
        EXPECT_TRUE(panelMgr->Dispose()) << c.name;
        player.StepFrames(1);
        EXPECT_TRUE(Errors().empty()) << c.name;
    }
}

TEST_F(PanelMgrTest, TheStartKeepsTheRegistryResultEvenWhenTheRootFails) {
    // No template was added, so the root fails, while the bind record from the fixture still lets
    // the registry succeed. The two results are kept apart.
    EXPECT_FALSE(Start());
    EXPECT_TRUE(PanelMgr::BindInit());
}

TEST_F(PanelMgrTest, DisposalEmptiesTheLayerRootAndKeepsTheRoot) {
    AddRoot();
    ASSERT_TRUE(Start());
    // These references turn null if their objects are destroyed, so they can tell after disposal
    // whether the root and layer root survived.
    const engine::Ref<SceneObject> root(panelMgr->UIRoot());
    const engine::Ref<engine::RectTransform> layerRoot(panelMgr->UILayerRoot());
    EXPECT_TRUE(panelMgr->Dispose());
    // A frame runs before the children are counted, so destruction that finishes within the frame
    // is included.
    player.StepFrames(1);
    ASSERT_NE(root.Get(), nullptr);
    ASSERT_NE(layerRoot.Get(), nullptr);
    EXPECT_EQ(layerRoot->childCount(), 0u);
}

TEST_F(PanelMgrTest, UIObjectsMadeWithoutAParentArePlacedInTheCacheLayer) {
    AddRoot();
    ASSERT_TRUE(Start());
    // The package and resource names match the fixture's bind record, through which the factory
    // finds the class. The size delta of -20 and the offset of 5 are there to be reset.
    loader.Add("Tip", {{"objects",
                        {{{"name", "Tip"},
                          {"rectTransform",
                           {{"anchorMin", {0, 0}},
                            {"anchorMax", {1, 1}},
                            {"sizeDelta", {-20, -20}},
                            {"anchoredPosition", {5, 5}}}},
                          {"components",
                           {{{"type", "LumoFramework.UIBindCDETable"},
                             {"fields", {{"PkgName", "Test"}, {"ResName", "Tip"}}}}}}}}}});
    UIBase* tip = LumoFactory::Instantiate("Test", "Tip");
    ASSERT_NE(tip, nullptr);
    engine::RectTransform* rect = tip->OwnerRect();
    EXPECT_EQ(rect->parent(), panelMgr->UICache());
    EXPECT_EQ(rect->localPosition(), engine::Vector3::zero);
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2::zero);  // stretched: reset to full screen
}

// ---- Input block ------------------------------------------------------------------------------

class BlockTest : public PanelMgrTest {
protected:
    // The root template must be added before the start that loads it. The start is checked with
    // EXPECT because ASSERT returns from the function, which a constructor doesn't allow.
    BlockTest() {
        AddRoot();
        EXPECT_TRUE(Start());
        StartCountDowns();
    }
    bool Blocked() const { return panelMgr->LayerBlockActiveSelf(); }
    // Real time moves with the virtual clock.
    void Wait(double seconds) { player.AdvanceSeconds(seconds); }
};

TEST_F(BlockTest, OverlappingTimedBlocksEndWithTheLatest) {
    panelMgr->BanLayerOption(1.0f);
    // The shorter block would end at 0.2 seconds, but the earlier one runs to 1.0. Input is
    // therefore still blocked at 0.5 and free at 1.1.
    panelMgr->BanLayerOption(0.2f);
    Wait(0.5);
    EXPECT_TRUE(Blocked());
    Wait(0.6);
    EXPECT_FALSE(Blocked());

    // A longer block during a shorter one replaces its countdown.
    panelMgr->BanLayerOption(1.0f);
    Wait(0.2);
    // Asked for at 0.2 seconds, this block runs to 2.2. At 1.2 the first countdown would already
    // have lifted it, and at 2.3 it is over.
    panelMgr->BanLayerOption(2.0f);
    Wait(1.0);
    EXPECT_TRUE(Blocked());
    Wait(1.1);
    EXPECT_FALSE(Blocked());
}

TEST_F(BlockTest, ACodeTakenDuringATimedBlockKeepsTheBlockUntilItIsReturned) {
    panelMgr->BanLayerOption(0.2f);
    const std::int32_t code = panelMgr->BanLayerOptionForever();
    EXPECT_NE(code, 0);
    EXPECT_TRUE(panelMgr->IsForeverBlock());
    Wait(0.5);
    EXPECT_TRUE(Blocked());
    // The timed block ended about 0.3 seconds ago, so the time left is negative while the code
    // keeps the block up. Returning the last code sets it back to exactly zero.
    EXPECT_LT(panelMgr->GetLastRecoverOptionResidueTime(), 0.0f);  // only the code holds it
    panelMgr->RecoverLayerOptionForever(code);
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(panelMgr->GetLastRecoverOptionResidueTime(), 0.0f);

    // Returned while a countdown is pending: the block stays until the countdown ends.
    const std::int32_t again = panelMgr->BanLayerOptionForever();
    panelMgr->BanLayerOption(0.3f);
    // No code is held after this, yet the 0.3 second countdown is still running and now decides
    // when the block ends.
    panelMgr->RecoverLayerOptionForever(again);
    EXPECT_TRUE(Blocked());
    EXPECT_GT(panelMgr->GetLastRecoverOptionResidueTime(), 0.0f);
    Wait(0.4);
    EXPECT_FALSE(Blocked());
}

TEST_F(BlockTest, CodesUnknownOrReturnedTwiceChangeNothingAndARecoverLiftsEverything) {
    const std::int32_t first = panelMgr->BanLayerOptionForever();
    const std::int32_t second = panelMgr->BanLayerOptionForever();
    EXPECT_NE(first, second);
    panelMgr->RecoverLayerOptionForever(first);
    // Only the first of these three returns names a held code. If returns were merely counted,
    // they would also release the second code and lift the block.
    panelMgr->RecoverLayerOptionForever(first);
    panelMgr->RecoverLayerOptionForever(0);
    EXPECT_TRUE(Blocked());
    panelMgr->BanLayerOption(5.0f);
    // Drops the held code, the pending countdown and the stored end time together, whichever of
    // them kept the block up.
    panelMgr->RecoverLayerOption();
    EXPECT_FALSE(Blocked());
    EXPECT_FALSE(panelMgr->IsForeverBlock());
    EXPECT_EQ(panelMgr->LastRecoverOptionTime(), 0.0f);
    // Waits past the 5 seconds of the removed countdown, so a leftover callback would have had its
    // chance to run.
    Wait(5.5);                                    // the removed countdown ends nothing
    panelMgr->RecoverLayerOptionForever(second);  // already dropped
    EXPECT_FALSE(Blocked());
    EXPECT_TRUE(Errors().empty());
}

// The draws are scripted: 0 is no valid code and 7 is held, so the first four are refused and 9 is
// taken. The script must end with a free code, as the draw reads on without a bound.
TEST(BlockCodeTest, CodesThatAreZeroOrHeldAreDrawnAgain) {
    const std::vector<std::int32_t> draws{0, 7, 0, 7, 9};
    std::size_t next = 0;
    const auto draw = [&] { return draws[next++]; };
    const std::unordered_set<std::int32_t> held{7};
    EXPECT_EQ(detail::DrawBlockCode(held, draw), 9);
    EXPECT_EQ(next, draws.size());
}

// ---- Safe area --------------------------------------------------------------------------------

TEST_F(PanelMgrTest, TheSafeAreaInsetsTheLayerRootOnTheLeftAndAtTheTop) {
    // Stored values are in the 1920 by 1080 reference size. A cut on either side becomes a left
    // inset: 2400 - 2310 = 90 on the right gives x 90 and width 1920 - 90 = 1830. A top cut of
    // 1080 - 1040 = 40 becomes y 40 and lowers the top edge by an offset of -40.
    const struct {
        const char* name;
        engine::Rect screenSafe;  // on a 2400 x 1080 screen
        engine::Rect stored;
        engine::Vector2 offsetMin, offsetMax;
    } cases[] = {
        {"no cut-outs", {0, 0, 2400, 1080}, {0, 0, 1920, 1080}, {0, 0}, {0, 0}},
        {"90 pixels cut on the right", {0, 0, 2310, 1080}, {90, 0, 1830, 1080}, {90, 0}, {0, 0}},
        {"80 on the left, 40 at the top",
         {80, 0, 2320, 1040},
         {80, 40, 1840, 1040},
         {80, 0},
         {0, -40}},
    };
    for (const auto& c : cases) {
        // The safe area is worked out during the start, so each case needs a new player and a new
        // manager.
        SingletonMgr::ResetForTests();
        RestartPlayer();
        SingletonMgr::Initialize();
        loader.Install();
        UIBindHelper::Reset();
        AddRoot();
        panelMgr = PanelMgr::Inst();
        // The resolution and safe area are set after the restart and before the start that reads
        // them.
        engine::Screen::SetResolution(2400, 1080);
        engine::Screen::SetSafeArea(c.screenSafe);
        ASSERT_TRUE(Start()) << c.name;
        const engine::Rect stored = PanelMgr::SafeArea();
        EXPECT_EQ(stored.x, c.stored.x) << c.name;
        EXPECT_EQ(stored.y, c.stored.y) << c.name;
        EXPECT_EQ(stored.width, c.stored.width) << c.name;
        EXPECT_EQ(stored.height, c.stored.height) << c.name;
        EXPECT_EQ(PanelMgr::SafeAreaLeft(), c.stored.x) << c.name;
        EXPECT_EQ(panelMgr->UILayerRoot()->offsetMin(), c.offsetMin) << c.name;
        EXPECT_EQ(panelMgr->UILayerRoot()->offsetMax(), c.offsetMax) << c.name;
    }
    // Uses the state left by the last case. In this orientation the left value is no longer the
    // stored 80 but the screen width less 1920, which is 480.
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
    EXPECT_EQ(PanelMgr::SafeAreaLeft(), 2400.0f - 1920.0f);
}

}  // namespace
}  // namespace panelmgrtest
