#pragma once
// TemplateAsset: a stored tree of scene objects that can be instantiated any number of times.
//
// A template is read from JSON (docs/templates.md gives the format). Loading checks the shape of
// the tree (objects, parents, names, flags, transforms, the component entries); instantiation
// (Instantiate.h) checks the rest, which needs the classes: class names, stored field values and
// references. Either refusal is logged as "<source>: <JSON pointer>: <what is wrong>".
//
//     auto asset = engine::TemplateAsset::FromBytes(bytes, "LaunchForm", resolver,
//                                                   "Launch/LaunchForm.json");
//     engine::SceneObject* form = engine::Instantiate(*asset, uiRoot->transform());
//
// Building a template asset touches no scene, so it may happen off the main thread. The asset is
// immutable once built.

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/templates/Asset.h"

namespace engine {

namespace detail {
struct TemplatePlan;
struct TemplateIO;
}  // namespace detail

class TemplateAsset final : public Asset {
public:
    ~TemplateAsset() override;

    // Parses and checks a template. `resolver` finds the assets its references name by path
    // (none: a template without asset references). `source` names the template in log lines
    // (the file, usually); empty means the asset's name. None, with the reason logged, when the
    // bytes are not JSON or not a template.
    static std::unique_ptr<TemplateAsset> FromBytes(std::string_view bytes, std::string name,
                                                    std::shared_ptr<AssetResolver> resolver = {},
                                                    std::string source = {});
    static std::unique_ptr<TemplateAsset> FromJson(nlohmann::ordered_json document,
                                                   std::string name,
                                                   std::shared_ptr<AssetResolver> resolver = {},
                                                   std::string source = {});

    const nlohmann::ordered_json& document() const { return m_document; }
    const std::string& source() const { return m_source; }
    const std::shared_ptr<AssetResolver>& resolver() const { return m_resolver; }
    // The number of scene objects one instance has.
    std::size_t objectCount() const;
    // The name of the template's root object (an instance is named this plus "(Clone)").
    const std::string& rootName() const;

private:
    friend struct detail::TemplateIO;

    TemplateAsset(std::string name, nlohmann::ordered_json document,
                  std::shared_ptr<AssetResolver> resolver, std::string source);

    nlohmann::ordered_json m_document;
    std::shared_ptr<AssetResolver> m_resolver;
    std::string m_source;
    std::unique_ptr<detail::TemplatePlan> m_plan;  // the checked tree; points into m_document
};

}  // namespace engine
