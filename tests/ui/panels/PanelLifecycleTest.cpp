// A panel's settings and its timed destruction in the cache, on scaled time.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace windowstest {
namespace {

using PanelLifecycleTest = WindowsTest;

TEST_F(PanelLifecycleTest, DefaultsAndOneFlagPropertyPerPanelOption) {
    auto* panel = Make<TestPanel>("Panel");
    EXPECT_EQ(panel->Layer(), EPanelLayer::Panel);
    EXPECT_EQ(panel->StackOption(), EPanelStackOption::Visible);
    EXPECT_EQ(panel->Priority(), 0);
    EXPECT_EQ(panel->CurrentOpenViewName(), "");
    // The options are joined with "or", so a single one that is on by default fails the check.
    EXPECT_FALSE(panel->PanelContainer() || panel->PanelForeverCache() || panel->PanelTimeCache() ||
                 panel->PanelDisClose() || panel->PanelIgnoreBack());
}

// A panel whose options the test sets.
class OptionPanel : public TestPanel {
public:
    // The override reads this field at every call, so a test can change the options of a live
    // panel between two reads.
    EPanelOption panelOptions = EPanelOption::None;
    EPanelOption PanelOption() const override { return panelOptions; }
};

TEST_F(PanelLifecycleTest, EachFlagPropertyTestsItsFlag) {
    auto* panel = Make<OptionPanel>("Panel");
    const struct {
        EPanelOption flag;
        std::function<bool()> read;
    } flags[] = {
        {EPanelOption::Container, [&] { return panel->PanelContainer(); }},
        {EPanelOption::ForeverCache, [&] { return panel->PanelForeverCache(); }},
        {EPanelOption::TimeCache, [&] { return panel->PanelTimeCache(); }},
        {EPanelOption::DisClose, [&] { return panel->PanelDisClose(); }},
        {EPanelOption::IgnoreBack, [&] { return panel->PanelIgnoreBack(); }},
    };
    for (const auto& f : flags) {
        panel->panelOptions = f.flag;
        EXPECT_TRUE(f.read()) << static_cast<int>(f.flag);
        // Sets the other low five bits and leaves this one out: a flag worth 4 would give ~4 & 31
        // = 27. A property that tested for any option, not its own, would pass the check above and
        // fail this one.
        panel->panelOptions = static_cast<EPanelOption>(~static_cast<int>(f.flag) & 31);
        EXPECT_FALSE(f.read()) << static_cast<int>(f.flag);
    }
}

// Lifetime is watched through a reference to the scene object, because the raw panel pointer can't
// tell whether the panel still exists.
class CacheTimeTest : public WindowsTest {
protected:
    CacheTimeTest() {
        panel = Make<TestPanel>("CachedPanel");
        // Taken while the panel is alive; once the object is destroyed, the reference reads as
        // null.
        owner = panel->OwnerObject();
    }
    bool Alive() const { return owner.Get() != nullptr; }

    TestPanel* panel = nullptr;
    engine::Ref<engine::SceneObject> owner;
};

TEST_F(CacheTimeTest, AParkedPanelGoesAfterTenSecondsOfScaledTime) {
    panel->CacheTimeCountDownDestroyPanel();
    player.AdvanceSeconds(9.9);
    EXPECT_TRUE(Alive());
    // The clock now stands at 9.9 + 0.2 = 10.1 seconds, just past the limit of ten.
    player.AdvanceSeconds(0.2);
    EXPECT_FALSE(Alive());
}

TEST_F(CacheTimeTest, TheCountdownStandsStillAtTimeScaleZero) {
    panel->CacheTimeCountDownDestroyPanel();
    engine::Time::SetTimeScale(0.0F);
    // Thirty seconds is three times the limit, yet none of it counts at scale zero, so the full
    // ten seconds are still to run when the scale returns to one.
    player.AdvanceSeconds(30.0);
    EXPECT_TRUE(Alive());
    engine::Time::SetTimeScale(1.0F);
    player.AdvanceSeconds(10.1);
    EXPECT_FALSE(Alive());
}

TEST_F(CacheTimeTest, PlacingThePanelAgainKeepsItAndANewCloseStartsAFreshCountdown) {
    panel->CacheTimeCountDownDestroyPanel();
    player.AdvanceSeconds(5.0);
    panel->StopCountDownDestroyPanel();  // reopened: the panel manager places it again
    // Fifteen seconds have passed since the first close, well past its limit, so the panel lives
    // only because that countdown was stopped.
    player.AdvanceSeconds(10.0);
    EXPECT_TRUE(Alive());
    EXPECT_EQ(panel->OwnerObject(), owner.Get());  // the same panel object
    panel->CacheTimeCountDownDestroyPanel();       // closed again
    // Had the five seconds of the first countdown been carried over, the panel would be gone by
    // now; the new one starts from zero.
    player.AdvanceSeconds(9.9);
    EXPECT_TRUE(Alive());
    player.AdvanceSeconds(0.2);
    EXPECT_FALSE(Alive());
}

TEST_F(CacheTimeTest, APanelDestroyedWhileParkedEndsItsCountdownQuietly) {
    panel->CacheTimeCountDownDestroyPanel();
    // The countdown is still pending here, and the wait of 11 seconds runs past its end to show
    // that it neither fails nor logs.
    engine::Object::Destroy(owner.Get());
    player.AdvanceSeconds(11.0);
    EXPECT_FALSE(Alive());
    EXPECT_EQ(Errors(), panelstest::Lines{});
    // The old pointer belongs to the destroyed panel, so the fixture's field must take a new one
    // before it is used again.
    panel = Make<TestPanel>("Other");
    panel->StopCountDownDestroyPanel();  // none pending: nothing
    player.AdvanceSeconds(11.0);
    EXPECT_NE(panel->OwnerObject(), nullptr);
}

}  // namespace
}  // namespace windowstest
