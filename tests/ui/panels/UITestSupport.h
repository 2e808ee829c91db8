#pragma once
// Shared by the tests of UI objects, the factory and the panel manager: the panels fixture with
// the singleton registry open, and a loader that hands out templates made from JSON at once,
// counting its calls and releases.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PanelsTestSupport.h"
#include "engine/templates/TemplateAsset.h"
#include "foundation/Singleton.h"
#include "ui/loading/LoadHelper.h"
#include "ui/loading/LumoLoadDI.h"

namespace panelstest {

struct TemplateLoader {
    // Resource name -> template.
    std::map<std::string, std::unique_ptr<engine::TemplateAsset>> templates;
    std::vector<std::string> calls;
    std::vector<std::int32_t> released;
    std::int32_t lastHandle = 0;

    void Install() {
        using LumoFramework::LoadAssetResult;
        using LumoFramework::LumoLoadDI;
        LumoLoadDI::SetLoadAssetFunc([this](const std::string&, const std::string& resName,
                                            const engine::TypeInfo&) { return Answer(resName); });
        LumoLoadDI::SetLoadAssetAsyncFunc(
            [this](std::string, std::string resName,
                   const engine::TypeInfo&) -> engine::Task<LoadAssetResult> {
                co_return Answer(resName);
            });
        LumoLoadDI::SetReleaseAction([this](std::int32_t handle) { released.push_back(handle); });
    }

    LumoFramework::LoadAssetResult Answer(const std::string& resName) {
        calls.push_back(resName);
        const auto found = templates.find(resName);
        if (found == templates.end()) return {};
        return {found->second.get(), ++lastHandle};
    }

    void Add(const std::string& resName, nlohmann::ordered_json json) {
        auto asset = engine::TemplateAsset::FromJson(std::move(json), resName);
        ASSERT_NE(asset, nullptr) << resName;
        templates[resName] = std::move(asset);
    }
};

// The loader outlives the Player, whose end destroys the copies that release.
struct LoaderHolder {
    TemplateLoader loader;
};

class UITest : private LoaderHolder, public PanelsTest {
protected:
    UITest() {
        LumoFramework::SingletonMgr::ResetForTests();
        LumoFramework::SingletonMgr::Initialize();
        loader.Install();
    }
    ~UITest() override { LumoFramework::SingletonMgr::ResetForTests(); }

    using LoaderHolder::loader;

    // The count of users of a template's record; 0 when it has none.
    static std::int32_t CountOf(std::string_view pkgName, std::string_view resName) {
        const LumoFramework::LoadHandle* record =
            LumoFramework::LoadHelper::FindLoad(pkgName, resName);
        return record != nullptr ? record->RefCount() : 0;
    }
};

}  // namespace panelstest
