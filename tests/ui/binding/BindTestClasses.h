#pragma once
// Data and event binds for the tests: they count their refreshes and expose what the binds keep
// protected; and the instantiation of a template given as JSON text.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "BindingTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "ui/binding/UIDataBind.h"
#include "ui/binding/UIDataBindBool.h"
#include "ui/binding/UIEventBind.h"

namespace bindingtest {

class CountingDataBind : public LumoBind::UIDataBindSelectBase {
public:
    int refreshes = 0;
    bool throws = false;  // its refresh throws
    using UIDataBindSelectBase::GetFirstValue;
    using UIDataBindSelectBase::MutableDataSelectDic;

protected:
    void OnValueChanged() override {
        ++refreshes;
        if (throws) throw std::runtime_error("refresh failed");
    }
    std::int32_t Mask() const override { return -1; }
};

class CountingEventBind : public LumoBind::UIEventBind {
public:
    int refreshes = 0;
    std::vector<LumoBind::EUIEventParamType> GetFilterParamType() const override { return {}; }

protected:
    void RefreshBind() override { ++refreshes; }
};

// A boolean bind that records its result at every refresh.
class ResultBoolBind : public LumoBind::UIDataBindBool {
public:
    std::vector<bool> results;
    using UIDataBindBool::GetResult;
    using UIDataBindSelectBase::MutableDataSelectDic;

protected:
    void OnValueChanged() override { results.push_back(GetResult()); }
};

// The binding fixture with the instantiation of templates given as JSON text.
class BindTemplateTest : public BindingTest {
protected:
    // The root of a copy of the template `json` (docs/templates.md), or none.
    engine::SceneObject* InstantiateJson(std::string_view json) {
        assets.push_back(engine::TemplateAsset::FromJson(nlohmann::ordered_json::parse(json),
                                                         "Panel", {}, "Panel.json"));
        return assets.back() != nullptr ? engine::Instantiate(*assets.back()) : nullptr;
    }
    // The component `T` of the object at `path` below `root` ("" for the root itself).
    template <class T>
    static T* At(engine::SceneObject* root, std::string_view path) {
        engine::Transform* found = root->transform()->Find(path);
        return found != nullptr ? found->sceneObject()->GetComponent<T>() : nullptr;
    }

    std::vector<std::unique_ptr<engine::TemplateAsset>> assets;
};

}  // namespace bindingtest
