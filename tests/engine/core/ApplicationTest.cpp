/*
 * Checks the environment values that code reads through the static functions of Application and
 * Screen, and how long they last. The values belong to a player: a new one starts from the
 * defaults, or from what was set while no player was alive. The fixture supplies a player for each
 * test, and the handover test builds its own two to watch the change between them. The rest covers
 * the quitting event, the recorded addresses, fixed enumeration values and the safe area.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Screen.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Application;
using engine::RuntimePlatform;
using engine::Screen;
using engine::ScreenOrientation;
using engine::SystemLanguage;

class ApplicationTest : public stg_test::PlayerTest {
protected:
    // Listeners here capture the test's locals by reference, so none may stay on the event after
    // its test. A ScopedConnection held in a local covers its own listener; this clears whatever
    // is left.
    void TearDown() override { Application::quitting().Clear(); }
};

TEST_F(ApplicationTest, QuitRaisesTheQuittingEventOnce) {
    int calls = 0;
    bool quittingSeenByListener = false;
    engine::ScopedConnection c = Application::quitting().Add([&] {
        ++calls;
        // Read inside the callback because the flag has to be raised before the listeners are
        // called, not after.
        quittingSeenByListener = Application::isQuitting();
    });
    EXPECT_FALSE(Application::isQuitting());
    Application::Quit();
    // The player is already quitting, so this second call must not raise the event again.
    Application::Quit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(quittingSeenByListener);
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(ApplicationTest, AFailingQuitListenerDoesNotStopTheOthers) {
    engine::ScopedLogCapture capture;
    std::vector<int> calls;
    engine::ScopedConnection first = Application::quitting().Add([&] {
        calls.push_back(1);
        // The exception must stop at this listener: its message goes to the log, the second
        // listener still runs, and Quit returns normally.
        throw std::runtime_error("cannot say goodbye");
    });
    engine::ScopedConnection second = Application::quitting().Add([&] { calls.push_back(2); });
    Application::Quit();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(capture->Contains("cannot say goodbye"));
}

TEST_F(ApplicationTest, ANewPlayerStartsFromEveryDefault) {
    // Each value set here differs from the default checked after the restart; with equal values
    // those checks would pass without any reset.
    Application::SetVersion("2.3.4");
    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetSystemLanguage(SystemLanguage::Korean);
    Application::SetIsDebugBuild(true);
    Application::SetIsPlaying(false);
    Application::SetRunInBackground(true);
    Application::SetPersistentDataPath("/tmp/data");
    Application::OpenURL("https://example.invalid/store");
    Application::Quit();
    Screen::SetResolution(2340, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Screen::SetSafeArea({60, 0, 2220, 1080});
    Screen::SetDpi(440);
    Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);

    RestartPlayer();

    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    // Whether the platform is mobile follows from the platform itself, so it changes back along
    // with it.
    EXPECT_FALSE(Application::isMobilePlatform());
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Unknown);
    EXPECT_FALSE(Application::isDebugBuild());
    EXPECT_TRUE(Application::isPlaying());
    EXPECT_FALSE(Application::isQuitting());
    EXPECT_FALSE(Application::runInBackground());
    EXPECT_EQ(Application::persistentDataPath(), "");
    EXPECT_TRUE(Application::openedURLs().empty());
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    // The explicit safe area is forgotten too, and the area covers the whole default screen of
    // 1080 by 1920 again.
    EXPECT_EQ(Screen::safeArea(), engine::Rect(0, 0, 1080, 1920));
    EXPECT_EQ(Screen::dpi(), 0.0f);
    EXPECT_EQ(Screen::sleepTimeout(), engine::SleepTimeout::SystemSetting);

    // In the new run, quitting works again.
    int calls = 0;
    engine::ScopedConnection c = Application::quitting().Add([&] { ++calls; });
    Application::Quit();
    EXPECT_EQ(calls, 1);
}

// A program sets its values before its player starts; the player takes them over, and the next
// one starts afresh. A thread without a player reads the live player's.
TEST(ApplicationEnvironment, WhatIsSetWithoutAPlayerIsTakenOverByTheNextOne) {
    // This test has no fixture and no player is alive yet, so the two values wait for the first
    // player to take them over.
    Application::SetVersion("2.0.0");
    Screen::SetResolution(720, 1280);
    {
        engine::Player first;
        EXPECT_EQ(Application::version(), "2.0.0");
        EXPECT_EQ(Screen::width(), 720);
        // Set while the first player is alive, so it belongs to that player and must not reach the
        // second.
        Application::SetPlatform(RuntimePlatform::Android);
        std::string seenElsewhere;
        bool mobileElsewhere = false;
        // The thread is joined before the two locals are read, so they need no lock.
        std::thread([&] {
            seenElsewhere = Application::version();
            mobileElsewhere = Application::isMobilePlatform();
        }).join();
        EXPECT_EQ(seenElsewhere, "2.0.0");
        EXPECT_TRUE(mobileElsewhere);
    }
    // The values set beforehand were used up by the first player. The second gets the defaults,
    // not 2.0.0 and 720 again.
    engine::Player second;
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(Screen::width(), 1080);
}

TEST_F(ApplicationTest, OpenedAddressesAreRecordedInOrder) {
    Application::OpenURL("https://a.example.invalid");
    // An address with a scheme other than https is recorded unchanged as well.
    Application::OpenURL("market://details?id=x");
    EXPECT_EQ(Application::openedURLs(),
              (std::vector<std::string>{"https://a.example.invalid", "market://details?id=x"}));
}

TEST_F(ApplicationTest, PlatformIdsAndMobilePlatforms) {
    struct Case {
        RuntimePlatform platform;
        // The numbers have gaps, such as from 2 to 7, so they do not follow from the order of the
        // names. Adding or moving an enumerator must not shift them.
        int id;
        bool mobile;
    };
    const Case cases[] = {
        {RuntimePlatform::OSXEditor, 0, false},     {RuntimePlatform::WindowsPlayer, 2, false},
        {RuntimePlatform::WindowsEditor, 7, false}, {RuntimePlatform::IPhonePlayer, 8, true},
        {RuntimePlatform::Android, 11, true},       {RuntimePlatform::LinuxPlayer, 13, false},
        {RuntimePlatform::LinuxEditor, 16, false},  {RuntimePlatform::WebGLPlayer, 17, false},
    };
    for (const auto& c : cases) {
        Application::SetPlatform(c.platform);
        EXPECT_EQ(static_cast<int>(Application::platform()), c.id);
        EXPECT_EQ(Application::isMobilePlatform(), c.mobile) << c.id;
    }
}

TEST(SystemLanguage, NamesAreTheEnumerationNames) {
    struct Case {
        // Held as a plain int so that the table can also contain values without an enumerator.
        // Those come back as their number in text: 44 gives "44" and -1 gives "-1".
        int value;
        const char* name;
    };
    const Case cases[] = {
        {0, "Afrikaans"},
        {10, "English"},
        {22, "Japanese"},
        {23, "Korean"},
        {31, "SerboCroatian"},
        {39, "Vietnamese"},
        {40, "ChineseSimplified"},
        {41, "ChineseTraditional"},
        {42, "Unknown"},
        {43, "Hindi"},
        {44, "44"},
        {-1, "-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::SystemLanguageName(static_cast<SystemLanguage>(c.value)), c.name);
    }
}

TEST_F(ApplicationTest, SafeAreaFollowsTheScreenUntilSet) {
    Screen::SetResolution(1080, 2340);
    EXPECT_EQ(Screen::safeArea(), engine::Rect(0, 0, 1080, 2340));
    Screen::SetSafeArea({0, 90, 1080, 2160});
    Screen::SetResolution(2340, 1080);  // an explicit safe area is the device's to change
    EXPECT_EQ(Screen::safeArea(), engine::Rect(0, 90, 1080, 2160));
    // After the reset the area follows the screen again, and it takes the current resolution of
    // 2340 by 1080, not the one in force when the explicit area was set.
    Screen::ResetSafeArea();
    EXPECT_EQ(Screen::safeArea(), engine::Rect(0, 0, 2340, 1080));
    // The numeric value is fixed as well, so reordering the enumeration would fail here.
    EXPECT_EQ(static_cast<int>(ScreenOrientation::LandscapeRight), 4);
}

}  // namespace
