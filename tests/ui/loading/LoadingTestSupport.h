#pragma once
// Shared by the UI loading tests: a loader that the test answers, installed as the five
// LumoLoadDI delegates, and a fresh Player per test.
//
// The loader knows assets by resource name and gives every answer a new handle (1, 2, 3 ...);
// a name it does not know loads as none. Asynchronous calls wait until the test finishes them
// (FinishNext, FailNext), oldest first, unless `holdAsync` is off.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "tests/support/PlayerTest.h"
#include "ui/loading/LoadHelper.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/loading/LumoLoadHelper.h"

namespace loadingtest {

using engine::LogLevel;
using LumoFramework::LoadAssetResult;
using LumoFramework::LoadHandle;
using LumoFramework::LoadHelper;
using LumoFramework::LumoLoadHelper;
using Handles = std::vector<std::int32_t>;

class TestLoader {
public:
    struct Call {
        std::string pkgName;
        std::string resName;
        bool async = false;
        std::int32_t handle = 0;  // of the answer; 0 while an asynchronous call waits
    };

    // Sets the five delegates of the running Player to this loader.
    void Install();

    // Resource name -> asset; the test owns the assets.
    std::map<std::string, engine::Object*> assets;
    bool holdAsync = true;
    // Set: every load call throws a std::runtime_error with this text (asynchronous ones at the
    // call, before any task).
    std::string throwAtCall;

    std::vector<Call> calls;
    std::vector<std::int32_t> released;
    int releaseAllCalls = 0;
    std::vector<std::pair<std::string, std::string>> verified;

    std::size_t Waiting() const { return m_waiting.size(); }
    // Answers the oldest waiting call as a synchronous call would be answered.
    void FinishNext();
    // Ends the oldest waiting call with a std::runtime_error.
    void FailNext(const std::string& text);
    // The calls for one resource name.
    std::size_t CallsOf(const std::string& resName) const;

private:
    LoadAssetResult Answer(Call& call);

    struct Waiter {
        std::size_t call;
        engine::CompletionSource<LoadAssetResult> done;
    };
    std::deque<Waiter> m_waiting;
    std::int32_t m_lastHandle = 0;
};

// The loader and the assets outlive the Player, whose end destroys the copies that release.
struct LoaderHolder {
    TestLoader loader;
    std::vector<std::unique_ptr<engine::Asset>> owned;
};

class LoadingTest : private LoaderHolder, public stg_test::PlayerTest {
protected:
    LoadingTest() { loader.Install(); }

    using LoaderHolder::loader;

    // A sprite the loader hands out under `resName` (its name as well).
    engine::Sprite* AddSprite(const std::string& resName);
    // A template the loader hands out under `resName`: one object named `resName`, or `json`.
    engine::TemplateAsset* AddTemplate(const std::string& resName,
                                       const nlohmann::ordered_json& json = {});

    // Deletes an asset, as an owner that lets it go does.
    void DropAsset(const engine::Object* asset);

    // Steps frames until the task has completed (at most 100).
    template <class T>
    void Complete(engine::Task<T>& task) {
        for (int frame = 0; frame < 100 && !task.IsCompleted(); ++frame) player.StepFrames(1);
        EXPECT_TRUE(task.IsCompleted());
    }
    // The same, then its result.
    template <class T>
    T Finish(engine::Task<T>& task) {
        Complete(task);
        return task.Result();
    }

    enum class Mode { Sync, Async };
    // A sprite-typed load in either form (the asynchronous one run to its end).
    engine::Object* Load(Mode mode, std::string_view pkgName, std::string_view resName);

    static const engine::TypeInfo& SpriteType() { return *engine::TypeInfo::Of<engine::Sprite>(); }
    static std::int32_t CountOf(std::string_view pkgName, std::string_view resName) {
        const LumoFramework::LoadHandle* record =
            LumoFramework::LoadHelper::FindLoad(pkgName, resName);
        return record != nullptr ? record->RefCount() : 0;
    }
    static std::string Unknown(const std::string& name) {
        return "此obj " + name + " Handle 不存在 请检查 请先创建设置";
    }

    engine::ScopedLogCapture log;
};

}  // namespace loadingtest
