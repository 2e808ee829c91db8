// What goes wrong around a load: loaders that throw, records let go while their load is in flight,
// a second loader result for one asset, results that cannot be kept, assets gone while in use.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/loading/LoadingTestSupport.h"

namespace loadingtest {
namespace {

using LumoFramework::InvalidCastError;

// ---- Loaders that throw ------------------------------------------------------------------------

TEST_F(LoadingTest, ALoaderThatThrowsLeavesNothingInFlightAndTheNextLoadCallsItAgain) {
    // Each row uses its own asset name, so records and call counts don't mix between rows.
    // `atCall` picks how the loader fails: by throwing inside the delegate, or by ending the task
    // it has already returned.
    const struct {
        const char* name;
        Mode mode;
        bool atCall;  // the loader throws when called, else its task fails later
    } cases[] = {
        {"sync", Mode::Sync, true},
        {"async, at the call", Mode::Async, true},
        {"async, after a wait", Mode::Async, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite* icon = AddSprite(c.name);
        // Set again in every row because `Load` in its asynchronous form turns `holdAsync` off.
        // Without this the last row would have nothing waiting, and `FailNext` would stop on its
        // assertion.
        loader.holdAsync = true;
        loader.throwAtCall = c.atCall ? "loader broke" : "";
        if (c.mode == Mode::Sync) {
            EXPECT_THROW(LumoLoadHelper::LoadAsset("UI", c.name, SpriteType()), std::runtime_error);
        } else {
            // Even when the loader throws at the call, the exception must not leave
            // `LoadAssetAsync`; it is stored in the returned task and comes out at `Result()`.
            engine::Task<engine::Object*> first =
                LumoLoadHelper::LoadAssetAsync("UI", c.name, SpriteType());
            engine::Task<engine::Object*> waiter;
            if (!c.atCall) {
                // The second load joins the one in flight and makes no loader call of its own, so
                // the `FailNext` below ends the only waiting call and must settle both tasks.
                waiter = LumoLoadHelper::LoadAssetAsync("UI", c.name, SpriteType());
                loader.FailNext("loader broke");
            }
            // `Complete` and not `Finish`, because `Finish` reads the result and would throw
            // outside the `EXPECT_THROW`.
            Complete(first);
            EXPECT_THROW(first.Result(), std::runtime_error) << "the caller gets the exception";
            if (!c.atCall) {
                EXPECT_EQ(Finish(waiter), nullptr) << "its waiter is not left waiting";
            }
        }
        EXPECT_EQ(LoadHelper::FindLoad("UI", c.name), nullptr) << "the counts were taken back";

        loader.throwAtCall.clear();
        EXPECT_EQ(Load(c.mode, "UI", c.name), icon);
        // One failed call and one good one. The waiter of the last row adds none, which would
        // otherwise make it 3.
        EXPECT_EQ(loader.CallsOf(c.name), 2u);
    }
    // A call that throws never gets as far as a handle, and the three good loads still hold
    // theirs, so nothing may have been released.
    EXPECT_TRUE(loader.released.empty());
}

// ---- Records let go while their load is in flight ----------------------------------------------

TEST_F(LoadingTest, ARecordLetGoDuringItsLoadIsNotWrittenAndTheLoadsHandleGoesBack) {
    // `releasedMeanwhile` is the number of handles given back before the late result arrives.
    // ReleaseAll goes through its own delegate and so adds 0; the other row gives back the handle
    // of its synchronous load, 1.
    const struct {
        const char* name;
        std::function<void(engine::Object* asset)> letGo;
        std::size_t releasedMeanwhile;
    } cases[] = {
        {"ReleaseAll", [](engine::Object*) { LumoLoadHelper::ReleaseAll(); }, 0},
        {"released to zero",
         [](engine::Object* asset) {
             // A synchronous load gets the asset meanwhile; then the users let go of it all.
             ASSERT_EQ(LumoLoadHelper::LoadAsset("UI", asset->name(), SpriteType()), asset);
             // Three releases match three counts: the two asynchronous loads took theirs when they
             // started, the synchronous one added the third. The release can find the record by
             // the asset only because the synchronous load has registered it.
             for (int i = 0; i < 3; ++i) LumoLoadHelper::Release(asset);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite* icon = AddSprite(c.name);
        loader.holdAsync = true;
        // Handles keep counting up across rows, but the sizes checked below are those of one row.
        loader.released.clear();
        engine::Task<engine::Object*> load =
            LumoLoadHelper::LoadAssetAsync("UI", c.name, SpriteType());
        engine::Task<engine::Object*> waiter =
            LumoLoadHelper::LoadAssetAsync("UI", c.name, SpriteType());
        c.letGo(icon);
        EXPECT_EQ(LoadHelper::FindLoad("UI", c.name), nullptr);
        EXPECT_EQ(loader.released.size(), c.releasedMeanwhile);

        // Answers the held call, which is `calls[0]` in both rows. In the second row the
        // synchronous load already took handle 2, so the late answer gets 3 and `released` grows
        // from {2} to {2, 3}.
        loader.FinishNext();
        EXPECT_EQ(Finish(load), nullptr);
        EXPECT_EQ(Finish(waiter), nullptr);
        EXPECT_EQ(loader.released.back(), loader.calls[0].handle) << "the late result goes back";
        EXPECT_EQ(loader.released.size(), c.releasedMeanwhile + 1);
        EXPECT_EQ(LoadHelper::FindLoad("UI", c.name), nullptr) << "no record was made again";
        // Drops earlier messages, so that the error found below can only come from this lookup.
        log->Clear();
        EXPECT_EQ(LoadHelper::GetLoadHandle(icon), nullptr) << "nor the object registered";
        EXPECT_TRUE(log->Has(LogLevel::Error, Unknown(c.name)));
        // Lets `calls[0]` mean the held call of the next row. The waiting queue refers to calls by
        // index, so this may be done only while nothing waits.
        loader.calls.clear();
    }
}

// The old load must notice that its record was let go even when a record with the same names,
// perhaps the same object, is there again. A check by name or by pointer alone would take the old
// answer for the new load.
TEST_F(LoadingTest, ALateResultLeavesTheNewRecordOfTheSameNameAlone) {
    engine::Sprite* icon = AddSprite("icon");
    engine::Task<engine::Object*> old = LumoLoadHelper::LoadAssetAsync("UI", "icon", SpriteType());
    LumoLoadHelper::ReleaseAll();
    // The pool may hand the same record object out again for the new load.
    engine::Task<engine::Object*> fresh =
        LumoLoadHelper::LoadAssetAsync("UI", "icon", SpriteType());
    EXPECT_EQ(loader.CallsOf("icon"), 2u) << "the new record waits for no one";

    // The oldest call is answered first, so this is the result of `old`, with handle 1.
    loader.FinishNext();
    EXPECT_EQ(Finish(old), nullptr);
    const LoadHandle* record = LoadHelper::FindLoad("UI", "icon");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->WaitAsync());
    EXPECT_EQ(record->Object(), nullptr);
    // The one count is that of `fresh`; the old load must neither fill the record nor take a count
    // from it.
    EXPECT_EQ(record->RefCount(), 1);
    EXPECT_EQ(loader.released, Handles{loader.calls[0].handle});

    loader.FinishNext();
    EXPECT_EQ(Finish(fresh), icon);
    // The same record is now filled by the second call, with handle 2.
    EXPECT_EQ(record->Handle(), loader.calls[1].handle);
    EXPECT_EQ(record->RefCount(), 1);
}

// ---- Two loader results for one asset ----------------------------------------------------------

TEST_F(LoadingTest, ASynchronousLoadDuringAnAsynchronousOneKeepsItsResultAndGivesTheOtherBack) {
    engine::Sprite* icon = AddSprite("icon");
    engine::Task<engine::Object*> pending =
        LumoLoadHelper::LoadAssetAsync("UI", "icon", SpriteType());
    EXPECT_EQ(LumoLoadHelper::LoadAsset("UI", "icon", SpriteType()), icon)
        << "a synchronous load calls its own loader";
    // Handles are numbered by answer and not by call: the synchronous call is second in the list
    // but gets handle 1, and the held call gets 2 once it is finished.
    const std::int32_t kept = loader.calls[1].handle;

    loader.FinishNext();
    // The first caller still receives the asset and keeps its count. Only the surplus handle goes
    // back.
    EXPECT_EQ(Finish(pending), icon);
    const std::int32_t late = loader.calls[0].handle;
    EXPECT_EQ(loader.released, Handles{late});
    const LoadHandle* record = LoadHelper::FindLoad("UI", "icon");
    EXPECT_EQ(record->Handle(), kept);
    EXPECT_EQ(record->RefCount(), 2);
    EXPECT_FALSE(record->WaitAsync());

    // Two users, two releases: the kept handle follows the late one only when the count reaches 0.
    LumoLoadHelper::Release(icon);
    LumoLoadHelper::Release(icon);
    EXPECT_EQ(loader.released, (Handles{late, kept}));
}

// ---- Results that cannot be kept ---------------------------------------------------------------

TEST_F(LoadingTest, ARefusedOrMistypedResultGivesItsHandleAndItsCountBack) {
    // `countLeft` is the count on the row's own record afterwards, 0 also when there is no record.
    // `handleBack` says whether the last loader call's handle was released.
    const struct {
        const char* name;
        std::function<void(const std::string& res)> act;
        std::int32_t countLeft;
        bool handleBack;
    } cases[] = {
        {"an object that another record owns",
         [this](const std::string& res) {
             // Two resource names now give the same object. The second load gets a new handle for
             // it, but the object is already tied to the first record, so the second record is
             // refused and its handle returned.
             loader.assets[res + "_alias"] = loader.assets[res];
             ASSERT_NE(Load(Mode::Sync, "UI", res), nullptr);
             EXPECT_EQ(Load(Mode::Sync, "UI", res + "_alias"), nullptr);
             EXPECT_TRUE(
                 log->Has(LogLevel::Error,
                          "此obj " + res + " Handle 已存在 且前后不一致 请检查 请勿创建多个"));
             EXPECT_EQ(LoadHelper::FindLoad("UI", res + "_alias"), nullptr);
         },
         1, true},
        {"a typed load of another type",
         [](const std::string& res) {
             EXPECT_THROW(LumoLoadHelper::LoadAsset<engine::TemplateAsset>("UI", res),
                          InvalidCastError);
         },
         0, true},
        {"a typed load of a cached asset of another type",
         [](const std::string& res) {
             // This first load keeps its count. The failed one raises it to 2 and takes it back to
             // 1, so the handle stays in use and none is released.
             ASSERT_NE(LumoLoadHelper::LoadAsset<engine::Sprite>("UI", res), nullptr);
             EXPECT_THROW(LumoLoadHelper::LoadAsset<engine::TemplateAsset>("UI", res),
                          InvalidCastError);
         },
         1, false},
        {"an asynchronous typed load of another type",
         [this](const std::string& res) {
             // The loader answers within the call, so no `FinishNext` is needed before the task
             // can complete.
             loader.holdAsync = false;
             engine::Task<engine::TemplateAsset*> task =
                 LumoLoadHelper::LoadAssetAsync<engine::TemplateAsset>("UI", res);
             Complete(task);
             EXPECT_THROW(task.Result(), InvalidCastError);
         },
         0, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name per row, since rows one and three leave a record with a count of 1 behind.
        const std::string res = "icon" + std::to_string(++row);
        AddSprite(res);
        loader.released.clear();
        c.act(res);
        EXPECT_EQ(CountOf("UI", res), c.countLeft);
        EXPECT_EQ(loader.released, c.handleBack ? Handles{loader.calls.back().handle} : Handles{});
    }
}

TEST_F(LoadingTest, ATemplateTheEngineRefusesToInstantiateGivesItsCountBack) {
    // The template itself loads; it is the component type, known to no registry, that makes the
    // instantiation fail.
    AddTemplate(
        "Broken",
        {{"objects",
          {{{"name", "Broken"}, {"components", {{{"type", "uiloadingtest.Unregistered"}}}}}}}});
    EXPECT_EQ(LumoLoadHelper::LoadAssetInstantiate("UI", "Broken"), nullptr);
    engine::Task<engine::SceneObject*> load =
        LumoLoadHelper::LoadAssetAsyncInstantiate("UI", "Broken");
    loader.FinishNext();
    EXPECT_EQ(Finish(load), nullptr);
    // Two handles show that the first failure dropped the record completely. Had its count stayed,
    // the second load would have shared the record and called the loader only once.
    EXPECT_EQ(loader.released, (Handles{loader.calls[0].handle, loader.calls[1].handle}));
    EXPECT_EQ(LoadHelper::FindLoad("UI", "Broken"), nullptr);
}

// ---- Assets gone while in use ------------------------------------------------------------------

TEST_F(LoadingTest, AnAssetItsOwnerLetGoFailsNewUsersAndIsStillReleasedByItsIdentity) {
    engine::Sprite* icon = AddSprite("icon");
    // The reference stands in for the asset after its deletion; the raw `icon` must not be used
    // once `DropAsset` has run.
    const engine::Ref<engine::Object> held(Load(Mode::Sync, "UI", "icon"));
    ASSERT_EQ(held.Get(), icon);
    DropAsset(icon);
    // Takes the dangling pointer out of the loader's table as well, as `DropAsset` leaves it
    // there.
    loader.assets.erase("icon");

    EXPECT_EQ(Load(Mode::Sync, "UI", "icon"), nullptr);
    EXPECT_EQ(Load(Mode::Async, "UI", "icon"), nullptr);
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "LumoLoadHelper: UI icon was unloaded by its owner while in use"));
    EXPECT_EQ(CountOf("UI", "icon"), 1) << "the failed loads took their counts back";
    // The record still exists, so both failed loads were decided by it without asking the loader
    // again.
    EXPECT_EQ(loader.calls.size(), 1u);

    // Goes through the reference because the object is gone; the record is still found, and its
    // last count returns handle 1.
    LumoLoadHelper::Release(held);
    EXPECT_EQ(loader.released, Handles{loader.calls[0].handle});
    EXPECT_EQ(LoadHelper::FindLoad("UI", "icon"), nullptr);
}

}  // namespace
}  // namespace loadingtest
