/*
 * Covers the ordinary life of loaded assets: shared records, counting, release of one or all,
 * instantiated copies, action callbacks, verification and the tables below them. The tests load
 * through `LumoLoadHelper`, then compare three views of the outcome: what the test loader was
 * asked and got back, what `LoadHelper` has on record, and what was logged. Held asynchronous
 * calls need `FinishNext` before their tasks can complete, unless the record is already loaded or
 * `holdAsync` is off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "tests/support/Lines.h"
#include "tests/ui/loading/LoadingTestSupport.h"
#include "ui/panels/LumoReleaseInstantiate.h"

namespace loadingtest {
namespace {

// ---- Shared records ---------------------------------------------------------------------------

TEST_F(LoadingTest, LoadLoadReleaseReleaseCallsTheLoaderOnceAndReleasesOnceAtTheEnd) {
    // The resource name doubles as the row's name and differs per row, so each starts without a
    // record.
    const struct {
        const char* name;
        Mode mode;
    } cases[] = {{"icon_sync", Mode::Sync}, {"icon_async", Mode::Async}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite* icon = AddSprite(c.name);
        EXPECT_EQ(Load(c.mode, "UI", c.name), icon);
        // Finds the record loaded and only raises its count, in both forms. The loader is asked
        // once while the count goes to 2.
        EXPECT_EQ(Load(c.mode, "UI", c.name), icon);
        EXPECT_EQ(loader.CallsOf(c.name), 1u);
        const std::int32_t handle = loader.calls.back().handle;
        EXPECT_EQ(CountOf("UI", c.name), 2);

        // The first row has left its handle here.
        loader.released.clear();
        LumoLoadHelper::Release(icon);
        // The count went from 2 to 1, so the asset is still in use and its handle must stay.
        EXPECT_TRUE(loader.released.empty());
        LumoLoadHelper::Release(icon);
        EXPECT_EQ(loader.released, Handles{handle});
        EXPECT_EQ(LoadHelper::FindLoad("UI", c.name), nullptr);

        // One release too many: the asset is no longer known.
        LumoLoadHelper::Release(icon);
        // The last release also removed the object from the table, so the extra one ends in an
        // error message and must not send the handle back a second time.
        EXPECT_TRUE(log->Has(LogLevel::Error, Unknown(c.name)));
        EXPECT_EQ(loader.released.size(), 1u);
    }
}

TEST_F(LoadingTest, AsynchronousLoadsStartedInOneFrameShareOneLoaderCall) {
    const struct {
        const char* name;
        bool loads;  // the loader finds the asset
    } cases[] = {{"found", true}, {"missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name that was never added makes the loader answer with no asset, which is a result and
        // not an exception.
        engine::Object* asset = c.loads ? AddSprite(c.name) : nullptr;
        engine::Task<engine::Object*> first =
            LumoLoadHelper::LoadAssetAsync("UI", c.name, SpriteType());
        engine::Task<engine::Object*> second =
            LumoLoadHelper::LoadAssetAsync("UI", c.name, SpriteType());
        // The flag marks the record as in flight; it is what the second load meets instead of a
        // finished asset.
        EXPECT_TRUE(LoadHelper::FindLoad("UI", c.name)->WaitAsync());
        // One answer settles both tasks. A second `FinishNext` would fail, as only the first load
        // is in the queue.
        loader.FinishNext();
        EXPECT_EQ(Finish(first), asset);
        EXPECT_EQ(Finish(second), asset) << "the waiter yields what the first load got";
        EXPECT_EQ(loader.CallsOf(c.name), 1u) << "a waiter never calls the loader";
        if (c.loads) {
            EXPECT_EQ(CountOf("UI", c.name), 2);
            EXPECT_FALSE(LoadHelper::FindLoad("UI", c.name)->WaitAsync());
        } else {
            // Both loads took a count when they started. If only the first gave its count back, an
            // empty record with a count of 1 would stay behind.
            EXPECT_EQ(LoadHelper::FindLoad("UI", c.name), nullptr) << "both counts taken back";
        }
    }
    // The loaded record keeps its two counts to the end, so no handle is due from either row.
    EXPECT_TRUE(loader.released.empty()) << "a record that never loaded has no handle to release";
}

TEST_F(LoadingTest, AnEmptyPackageNameAndDefaultAddressOneRecord) {
    // `shared` tells whether the two package names lead to the same record. Only the empty name is
    // mapped to `Default`; the comparison is case-sensitive, so `default` is a package of its own.
    const struct {
        const char* resName;
        const char* first;
        const char* second;
        bool shared;
    } cases[] = {
        {"a", "", "Default", true},
        {"b", "Default", "", true},
        {"c", "UI", "", false},
        {"d", "", "default", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        AddSprite(c.resName);
        // The checks below use the index and number of this row's calls only.
        loader.calls.clear();
        ASSERT_NE(Load(Mode::Sync, c.first, c.resName), nullptr);
        // Apart, the second record gets the same object from the loader and is refused.
        EXPECT_EQ(Load(Mode::Sync, c.second, c.resName) != nullptr, c.shared);
        ASSERT_FALSE(loader.calls.empty());
        EXPECT_EQ(loader.calls[0].pkgName, c.first) << "the loader gets the name as given";
        // Shared, the second load is served from the record. Apart, it calls the loader again and
        // is refused afterwards, which makes 2 calls.
        EXPECT_EQ(loader.calls.size(), c.shared ? 1u : 2u);
        // A refused second record must not stay in the table.
        EXPECT_EQ(LoadHelper::FindLoad(c.second, c.resName) != nullptr, c.shared);
    }
    EXPECT_EQ(LoadHelper::FindLoad("", "a")->PkgName(), "Default");
    // The one-name forms are the empty package.
    EXPECT_EQ(LumoLoadHelper::LoadAsset<engine::Sprite>("a"), loader.assets["a"]);
    // Two loads in the first row of the table and one just above.
    EXPECT_EQ(CountOf("Default", "a"), 3);
}

// ---- Release of everything ---------------------------------------------------------------------

TEST_F(LoadingTest, ReleaseAllDropsEveryRecordWithOneCallAndForgetsTheCopies) {
    // Two packages, both load forms and one instantiated copy, so that each kind of entry is there
    // to be dropped.
    engine::Sprite* icon = AddSprite("icon");
    AddSprite("badge");
    AddTemplate("Panel");
    ASSERT_NE(Load(Mode::Sync, "UI", "icon"), nullptr);
    ASSERT_NE(Load(Mode::Async, "", "badge"), nullptr);
    engine::SceneObject* copy = LumoLoadHelper::LoadAssetInstantiate("UI", "Panel");
    ASSERT_NE(copy, nullptr);

    LumoLoadHelper::ReleaseAll();
    EXPECT_TRUE(loader.released.empty()) << "no release per record";
    // The loader is told once for everything, however many records there were.
    EXPECT_EQ(loader.releaseAllCalls, 1);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"UI", "icon"}, {"", "badge"}, {"UI", "Panel"}};
    for (const auto& [pkg, res] : names) {
        EXPECT_EQ(LoadHelper::FindLoad(pkg, res), nullptr) << res;
    }
    // The object table is emptied along with the name table. Otherwise the asset would still point
    // to a record that is gone.
    EXPECT_EQ(LoadHelper::GetLoadHandle(icon), nullptr);
    EXPECT_TRUE(log->Has(LogLevel::Error, Unknown("icon")));

    // The copy is forgotten too: giving it back later does nothing at all.
    log->Clear();
    // A copy that is no longer known counts as a stranger and is ignored without an error, unlike
    // an unknown asset given to `Release`.
    LumoLoadHelper::ReleaseInstantiate(copy);
    EXPECT_TRUE(log->Records().empty());
    EXPECT_TRUE(loader.released.empty());

    // A load after it starts afresh.
    EXPECT_EQ(Load(Mode::Sync, "UI", "icon"), icon);
    // The dropped record is not reused: the first call was before ReleaseAll, the second is this
    // load.
    EXPECT_EQ(loader.CallsOf("icon"), 2u);
}

// ---- Instantiated copies ------------------------------------------------------------------------

TEST_F(LoadingTest, DestroyingMarkedCopiesReleasesTheirTemplateOnceTheLastIsGone) {
    AddTemplate("Panel");
    engine::SceneObject* first = LumoLoadHelper::LoadAssetInstantiate("UI", "Panel");
    engine::Task<engine::SceneObject*> load =
        LumoLoadHelper::LoadAssetAsyncInstantiate("UI", "Panel");
    // Needs no `FinishNext` although calls are held, because the template is already loaded and
    // the loader isn't asked.
    engine::SceneObject* second = Finish(load);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name(), "Panel(Clone)");
    EXPECT_EQ(loader.CallsOf("Panel"), 1u);
    // Each copy holds one count on the template, whichever form made it.
    EXPECT_EQ(CountOf("UI", "Panel"), 2);
    // This component gives its copy back when it is destroyed, so the test never calls
    // `ReleaseInstantiate` for these two.
    first->AddComponent<LumoFramework::LumoReleaseInstantiate>();
    second->AddComponent<LumoFramework::LumoReleaseInstantiate>();

    // Something that is no copy is ignored, quietly.
    engine::SceneObject* stranger = engine::SceneObject::Create("Stranger");
    LumoLoadHelper::ReleaseInstantiate(stranger);
    LumoLoadHelper::ReleaseInstantiate(nullptr);
    EXPECT_TRUE(log->Records().empty());

    engine::Object::Destroy(first);
    // A frame runs after `Destroy` so that the destruction has happened before the count is read.
    player.StepFrames(1);
    // One copy is left, so the count is 1 and the template's handle must not go back yet.
    EXPECT_EQ(CountOf("UI", "Panel"), 1);
    EXPECT_TRUE(loader.released.empty());
    engine::Object::Destroy(second);
    player.StepFrames(1);
    EXPECT_EQ(loader.released, Handles{loader.calls[0].handle});
    EXPECT_EQ(LoadHelper::FindLoad("UI", "Panel"), nullptr);
}

TEST_F(LoadingTest, ActionFormsHandTheirResultToTheActionOrLogTheFailure) {
    AddSprite("icon");
    // Another sprite for the empty package: one asset under two names is refused.
    AddSprite("badge");
    AddTemplate("Panel");
    std::vector<engine::Object*> got;
    // The instantiating form returns a task, which is kept here while it runs; the other forms are
    // called for their action alone.
    std::vector<engine::Task<void>> started;
    using Start = std::function<void(const char* resName)>;
    const struct {
        const char* name;
        const char* resName;
        Start start;
    } cases[] = {
        {"by type", "icon",
         [&](const char* res) {
             LumoLoadHelper::LoadAssetAsync("UI", res, SpriteType(),
                                            [&](engine::Object* asset) { got.push_back(asset); });
         }},
        {"typed", "icon",
         [&](const char* res) {
             LumoLoadHelper::LoadAssetAsync<engine::Sprite>(
                 "UI", res, [&](engine::Sprite* sprite) { got.push_back(sprite); });
         }},
        {"typed, one name", "badge",
         [&](const char* res) {
             LumoLoadHelper::LoadAssetAsync<engine::Sprite>(
                 res, [&](engine::Sprite* sprite) { got.push_back(sprite); });
         }},
        {"instantiate", "Panel",
         [&](const char* res) {
             started.push_back(LumoLoadHelper::LoadAssetAsyncInstantiate(
                 "UI", res, [&](engine::SceneObject* copy) { got.push_back(copy); }));
         }},
    };
    // The loader answers inside the call, so a few frames are enough for the action to run.
    loader.holdAsync = false;
    for (const auto& c : cases) {
        for (const bool found : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (found ? ", found" : ", missing"));
            got.clear();
            // Each run looks for its own failure text, so messages of the run before must be gone.
            log->Clear();
            c.start(found ? c.resName : "Missing");
            player.StepFrames(2);
            // On failure the action isn't called at all, not even with null.
            EXPECT_EQ(got.size(), found ? 1u : 0u);
            if (found) {
                EXPECT_NE(got[0], nullptr);
            }
            // The text holds the package name as given. For the one-name form that is empty, which
            // leaves two spaces before `Missing`.
            const std::string failure = std::string("异步加载对象失败 ") +
                                        (c.name == std::string("typed, one name") ? "" : "UI") +
                                        " Missing";
            // Checked both ways: the message must be there after a miss and must not be there
            // after a hit.
            EXPECT_EQ(log->Has(LogLevel::Error, failure), !found) << failure;
        }
    }
}

TEST_F(LoadingTest, VerificationAsksTheLoaderWithTheNamesAsGivenAndMakesNoRecord) {
    AddSprite("icon");
    EXPECT_TRUE(LumoLoadHelper::VerifyAssetValidity("UI", "icon"));
    // The one-name form asks with an empty package name. It reaches the loader as it is, not as
    // `Default`.
    EXPECT_TRUE(LumoLoadHelper::VerifyAssetValidity("icon"));
    EXPECT_FALSE(LumoLoadHelper::VerifyAssetValidity("Default", "Missing"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"UI", "icon"}, {"", "icon"}, {"Default", "Missing"}};
    EXPECT_EQ(loader.verified, expected);
    EXPECT_EQ(LoadHelper::FindLoad("", "icon"), nullptr);
    // Verification has its own delegate and must not start a load.
    EXPECT_TRUE(loader.calls.empty());
}

// ---- The tables
// -----------------------------------------------------------------------------------

TEST_F(LoadingTest, TheTablesKeepOneRecordPerNameAndOneOwnerPerObject) {
    // `GetLoad` makes the record when there is none and takes no count, while `FindLoad` only
    // looks. That is why the count below is still 0.
    LoadHandle* record = LoadHelper::GetLoad("UI", "icon");
    EXPECT_EQ(LoadHelper::GetLoad("UI", "icon"), record);
    EXPECT_EQ(record->PkgName(), "UI");
    EXPECT_EQ(record->ResName(), "icon");
    EXPECT_EQ(record->RefCount(), 0);

    engine::Sprite* icon = AddSprite("icon");
    EXPECT_TRUE(LoadHelper::AddLoadHandle(icon, record));
    // Adding an object to the record that already owns it is accepted and changes nothing; only a
    // different record is refused.
    EXPECT_TRUE(LoadHelper::AddLoadHandle(icon, record)) << "the same record again";
    LoadHandle* other = LoadHelper::GetLoad("UI", "other");
    EXPECT_FALSE(LoadHelper::AddLoadHandle(icon, other));
    EXPECT_TRUE(
        log->Has(LogLevel::Error, "此obj icon Handle 已存在 且前后不一致 请检查 请勿创建多个"));
    // The refusal leaves the first owner in place.
    EXPECT_EQ(LoadHelper::GetLoadHandle(icon), record);

    // Two ways to miss, a package without records and a known package without this name; both just
    // give false.
    EXPECT_FALSE(LoadHelper::PutLoad("Nowhere", "icon"));
    EXPECT_FALSE(LoadHelper::PutLoad("UI", "nothing"));
    // Takes the object out of its table but leaves the record, which `PutLoad` removes below.
    EXPECT_TRUE(LoadHelper::RemoveLoadHandle(icon));
    EXPECT_FALSE(LoadHelper::RemoveLoadHandle(icon));
    EXPECT_TRUE(log->Has(LogLevel::Error, Unknown("icon")));
    EXPECT_TRUE(LoadHelper::PutLoad("UI", "icon"));
    EXPECT_EQ(LoadHelper::FindLoad("UI", "icon"), nullptr);
    // Removing one record leaves the others of its package alone.
    EXPECT_NE(LoadHelper::FindLoad("UI", "other"), nullptr);
}

}  // namespace
}  // namespace loadingtest
