/*
 * Stands in for the game's asset loader and supplies the fixture's helpers. Each load delegate
 * first notes the call, then throws, answers at once or, for a held asynchronous call, queues a
 * completion source that `FinishNext` or `FailNext` ends later. Answers come from the `assets`
 * table, which the fixture fills with raw pointers while `owned` keeps the objects alive.
 * `Install` needs a running Player and must come before the first load.
 */
#include "tests/ui/loading/LoadingTestSupport.h"

#include <stdexcept>

namespace loadingtest {

void TestLoader::Install() {
    using LumoFramework::LumoLoadDI;
    // The delegates capture `this`, so the loader has to stay at its address and outlive their
    // last call.
    LumoLoadDI::SetLoadAssetFunc(
        [this](const std::string& pkgName, const std::string& resName, const engine::TypeInfo&) {
            calls.push_back({pkgName, resName, false, 0});
            if (!throwAtCall.empty()) throw std::runtime_error(throwAtCall);
            return Answer(calls.back());
        });
    LumoLoadDI::SetLoadAssetAsyncFunc(
        [this](std::string pkgName, std::string resName,
               const engine::TypeInfo&) -> engine::Task<LoadAssetResult> {
            // Noted before the throw, so `CallsOf` counts failed calls too.
            calls.push_back({pkgName, resName, true, 0});
            if (!throwAtCall.empty()) throw std::runtime_error(throwAtCall);
            engine::CompletionSource<LoadAssetResult> done;
            if (!holdAsync) {
                done.SetResult(Answer(calls.back()));
            } else {
                // Keeps an index and not a pointer, because `calls` may reallocate while this call
                // waits.
                m_waiting.push_back({calls.size() - 1, done});
            }
            return done.GetTask();
        });
    LumoLoadDI::SetVerifyAssetValidityFunc(
        [this](const std::string& pkgName, const std::string& resName) {
            verified.emplace_back(pkgName, resName);
            return assets.contains(resName);
        });
    LumoLoadDI::SetReleaseAction([this](std::int32_t handle) { released.push_back(handle); });
    LumoLoadDI::SetReleaseAllAction([this] { ++releaseAllCalls; });
}

// An unknown name uses up no handle: with 1 given out, a miss leaves the next hit at 2, and the
// call's own handle stays 0.
LoadAssetResult TestLoader::Answer(Call& call) {
    const auto known = assets.find(call.resName);
    if (known == assets.end()) return {};
    call.handle = ++m_lastHandle;
    return {known->second, call.handle};
}

void TestLoader::FinishNext() {
    ASSERT_FALSE(m_waiting.empty());
    // Taken off the queue before it is completed, so a load started by the completion would find
    // the queue already up to date.
    Waiter waiter = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The table is read now and not at the call, so a change to `assets` while the call waits
    // counts.
    waiter.done.SetResult(Answer(calls[waiter.call]));
}

void TestLoader::FailNext(const std::string& text) {
    ASSERT_FALSE(m_waiting.empty());
    Waiter waiter = std::move(m_waiting.front());
    m_waiting.pop_front();
    waiter.done.SetException(std::make_exception_ptr(std::runtime_error(text)));
}

std::size_t TestLoader::CallsOf(const std::string& resName) const {
    std::size_t count = 0;
    for (const Call& call : calls) count += call.resName == resName ? 1 : 0;
    return count;
}

engine::Sprite* LoadingTest::AddSprite(const std::string& resName) {
    auto sprite = std::make_unique<engine::Sprite>(resName, engine::Vector2(64, 32));
    engine::Sprite* raw = sprite.get();
    owned.push_back(std::move(sprite));
    loader.assets[resName] = raw;
    return raw;
}

engine::TemplateAsset* LoadingTest::AddTemplate(const std::string& resName,
                                                const nlohmann::ordered_json& json) {
    nlohmann::ordered_json document = json;
    // No `json` given means a document with a single object named after the resource.
    if (document.is_null()) document = {{"objects", {{{"name", resName}}}}};
    auto asset = engine::TemplateAsset::FromJson(std::move(document), resName);
    EXPECT_NE(asset, nullptr);
    engine::TemplateAsset* raw = asset.get();
    owned.push_back(std::move(asset));
    loader.assets[resName] = raw;
    return raw;
}

// Deletes the object but leaves its entry in `loader.assets`; a test that loads the name again has
// to erase that itself.
void LoadingTest::DropAsset(const engine::Object* asset) {
    std::erase_if(owned, [asset](const auto& held) { return held.get() == asset; });
}

engine::Object* LoadingTest::Load(Mode mode, std::string_view pkgName, std::string_view resName) {
    if (mode == Mode::Sync)
        return LumoFramework::LumoLoadHelper::LoadAsset(pkgName, resName, SpriteType());
    // Stays off afterwards; a test that wants held calls later must turn it on again.
    loader.holdAsync = false;
    engine::Task<engine::Object*> task =
        LumoFramework::LumoLoadHelper::LoadAssetAsync(pkgName, resName, SpriteType());
    return Finish(task);
}

}  // namespace loadingtest
