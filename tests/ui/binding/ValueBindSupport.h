#pragma once
// Templates for the value and event bind tests: a root "Panel" with a data table (and an event
// table when asked) and a child "Bound" whose components the test lists, built as JSON.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "BindTestClasses.h"
#include "engine/core/SceneObject.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIData.h"

namespace bindingtest {

using Json = nlohmann::ordered_json;

// One data of the table: its name, identity, type number and stored value.
struct DataSpec {
    std::string name;
    std::int64_t guid;
    int type;
    Json value;

    Json Stored() const {
        return {{"m_Name", name},
                {"m_DataGuid", guid},
                {"m_DataValue", {{"type", type}, {"m_Value", value}}}};
    }
};

// The stored selections of these data, in order.
inline Json Selections(const std::vector<DataSpec>& data) {
    Json selects = Json::object();
    for (const DataSpec& spec : data) {
        selects[spec.name] = {
            {"m_DataName", spec.name}, {"m_DataType", spec.type}, {"m_Data", spec.Stored()}};
    }
    return selects;
}

// A component entry of a template.
inline Json Component(const std::string& type, Json fields = Json::object(), bool enabled = true) {
    Json component = {{"type", type}, {"fields", std::move(fields)}};
    if (!enabled) component["enabled"] = false;
    return component;
}

class ValueBindTest : public BindTemplateTest {
protected:
    // Instantiates Panel (a data table of `data`, then `panelComponents`) with its child Bound
    // (`components`); the root, or none.
    engine::SceneObject* Make(const std::vector<DataSpec>& data, const Json& components,
                              const Json& panelComponents = Json::array()) {
        Json dic = Json::object();
        for (const DataSpec& spec : data) dic[spec.name] = spec.Stored();
        Json rootComponents =
            Json::array({Component("LumoBind.UIBindDataTable", {{"m_DataDic", std::move(dic)}})});
        for (const Json& component : panelComponents) rootComponents.push_back(component);
        const Json document = {{"objects",
                                {{{"name", "Panel"},
                                  {"rectTransform", Json::object()},
                                  {"components", rootComponents}},
                                 {{"name", "Bound"},
                                  {"parent", 0},
                                  {"rectTransform", Json::object()},
                                  {"components", AsList(components)}}}}};
        panel = InstantiateJson(document.dump());
        return panel;
    }
    // A braced list of one component reads as that component, and of none as null.
    static Json AsList(const Json& components) {
        if (components.is_array()) return components;
        return components.is_object() ? Json::array({components}) : Json::array();
    }
    template <class T>
    T* Bound() const {
        return At<T>(panel, "Bound");
    }
    LumoBind::UIData* Data(std::string_view name) const {
        return At<LumoBind::UIBindDataTable>(panel, "")->FindData(name);
    }

    engine::SceneObject* panel = nullptr;
};

}  // namespace bindingtest
