/*
 * Builds image, button and text widgets on objects made with SceneObject::CreateUI, changes them
 * and reads the result back. Clicks are observed through a ClickLog whose member functions are
 * added as listeners, so a test sees which listeners ran and how often. The last test gets its
 * widgets from a JSON template instead and shows that a stored fill amount meets the same limits
 * as one passed to the setter. The fixture captures the log, because a failing listener is
 * reported there and not thrown to the caller.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Button;
using engine::Image;
using engine::SceneObject;
using engine::Sprite;
using engine::Vector2;

class WidgetsTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
};

TEST_F(WidgetsTest, FillAmountStaysWithinZeroAndOne) {
    struct Case {
        float given;
        float kept;
    };
    // A value outside the range lands on the nearer end: -0.5 gives 0 and 1.75 gives 1. NaN has
    // its own row because every ordered comparison with it is false, so a plain clamp could let it
    // through; here it must become 0.
    const Case cases[] = {
        {0.25f, 0.25f},
        {-0.5f, 0.0f},
        {1.75f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    auto* image = SceneObject::CreateUI("Bar")->AddComponent<Image>();
    for (const Case& c : cases) {
        image->SetFillAmount(c.given);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.kept) << "given " << c.given;
    }
}

TEST_F(WidgetsTest, NativeSizeIsTheSpriteSizeWithGatheredAnchors) {
    Sprite logo("logo", {512.0f, 256.0f});
    SceneObject* object = SceneObject::CreateUI("Logo");
    auto* rect = object->GetComponent<engine::RectTransform>();
    // The anchors start spread apart so that the later check on anchorMax can tell whether
    // SetNativeSize moved them.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({-20.0f, -20.0f});
    auto* image = object->AddComponent<Image>();

    image->SetNativeSize();  // no sprite yet: nothing changes
    EXPECT_EQ(rect->sizeDelta(), Vector2(-20.0f, -20.0f));

    image->SetSprite(&logo);
    image->SetNativeSize();
    // The upper anchor is pulled onto the lower one, from (1, 1) to (0, 0). With both at one point
    // the parent's size adds nothing, so the rect measures exactly the sprite's 512 by 256.
    EXPECT_EQ(rect->anchorMax(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(rect->rect().size(), Vector2(512.0f, 256.0f));
}

// Records its clicks in order.
struct ClickLog {
    std::vector<std::string> clicks;
    void First() { clicks.push_back("first"); }
    void Second() { clicks.push_back("second"); }
};

TEST_F(WidgetsTest, ClicksReachListenersOnlyWhileTheButtonCanBeUsed) {
    SceneObject* panel = SceneObject::CreateUI("Panel");
    SceneObject* object = SceneObject::CreateUI("Ok", panel->transform());
    auto* button = object->AddComponent<Button>();
    ClickLog record;
    // The listener refers to record by pointer, and record lives in the test body, so the button
    // must not be clicked once the body has ended.
    button->onClick().Add({&record, &ClickLog::First});

    struct Case {
        const char* state;
        bool panelActive;
        bool enabled;
        bool interactable;
        bool clicked;
    };
    // Each row after the first switches off one condition, so a failure names the one that was
    // ignored. Hiding the panel stops its child button although the button itself stays enabled
    // and interactable.
    const Case cases[] = {
        {"usable", true, true, true, true},
        {"parent hidden", false, true, true, false},
        {"disabled", true, false, true, false},
        {"not interactable", true, true, false, false},
    };
    for (const Case& c : cases) {
        // One button and one log serve all rows, so the log is emptied and all three switches are
        // set each time; otherwise a row would inherit the state of the row before.
        record.clicks.clear();
        panel->SetActive(c.panelActive);
        button->SetEnabled(c.enabled);
        button->SetInteractable(c.interactable);
        EXPECT_EQ(button->Click(), c.clicked) << c.state;
        EXPECT_EQ(record.clicks.size(), c.clicked ? 1u : 0u) << c.state;
    }
}

TEST_F(WidgetsTest, ReplacingListenersLeavesOnlyTheNewOne) {
    auto* button = SceneObject::CreateUI("Ok")->AddComponent<Button>();
    ClickLog record;
    button->onClick().Add({&record, &ClickLog::First});
    button->onClick().Add({&record, &ClickLog::First});  // equal: listed once
    button->Click();
    EXPECT_EQ(record.clicks, (std::vector<std::string>{"first"}));

    // The log is emptied along with the listeners, because it still holds "first" from the click
    // above.
    button->onClick().Clear();
    button->onClick().Add({&record, &ClickLog::Second});
    record.clicks.clear();
    button->Click();
    EXPECT_EQ(record.clicks, (std::vector<std::string>{"second"}));
}

TEST_F(WidgetsTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
    auto* button = SceneObject::CreateUI("Ok")->AddComponent<Button>();
    ClickLog record;
    // The throwing listener is added first: Second can then run only if the exception is caught
    // around the single listener and not around the whole round.
    button->onClick().Add([] { throw std::runtime_error("broken listener"); });
    button->onClick().Add({&record, &ClickLog::Second});
    // True means that the button accepted the click, not that each listener succeeded.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(record.clicks, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(log->Contains("broken listener"));
}

TEST_F(WidgetsTest, TemplatesCarryTheWidgetsAndTheirStoredFields) {
    // Resolves one path to a sprite it owns and any other path to null. The test keeps its shared
    // pointer, so the sprite outlives the checks on the image that points to it.
    struct Resolver : engine::AssetResolver {
        Sprite bar{"bar", {600.0f, 24.0f}};
        engine::Object* ResolveAsset(std::string_view path) override {
            return path == "Sprites/bar" ? &bar : nullptr;
        }
    };
    auto resolver = std::make_shared<Resolver>();
    // Enum fields are stored as numbers: type 3 is read back as Filled and fill method 0 as
    // Horizontal. The label names its parent by position in the list, where 0 is "Bar".
    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Bar", "rectTransform": {},
         "components": [
           {"type": "engine.Image", "fields": {"m_Sprite": {"asset": "Sprites/bar"}, "m_Type": 3,
             "m_FillMethod": 0, "m_FillAmount": 4.0, "m_Color": [1, 0, 0, 1]}},
           {"type": "engine.Button", "fields": {"m_Interactable": false}}]},
        {"name": "Label", "parent": 0, "rectTransform": {},
         "components": [{"type": "engine.Text", "fields": {"m_Text": "12.5%"}}]}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "Bar", resolver);
    ASSERT_NE(asset, nullptr);
    SceneObject* bar = engine::Instantiate(*asset);
    ASSERT_NE(bar, nullptr) << ::testing::PrintToString(log->Texts());

    const auto* image = bar->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite(), &resolver->bar);
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);  // stored out of range: kept within
    EXPECT_EQ(image->color(), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(bar->GetComponent<Button>()->interactable());
    // The text is searched from the bar downwards, so finding it also shows that the parent index
    // was followed.
    EXPECT_EQ(bar->GetComponentInChildren<engine::Text>()->text(), "12.5%");
}

}  // namespace
