#pragma once
// Built-in resources: the folder of assets shipped beside the program, loaded by path without
// extension ("Launch/LaunchForm", "Launch/Localization/ChineseSimplified/Dictionaries/Default").
//
// The file forms, tried in this order for a path P:
//   P.json          a template (TemplateAsset)
//   P.sprite.json   a sprite stand-in (Sprite): {"size": [width, height]}
//   P.txt, P.xml, P.bytes   a text asset (TextAsset)
// A resource is loaded once and kept until the folder changes; loading it again gives the same
// asset. A template's asset references are resolved among the built-in resources. A missing or
// unreadable resource gives none with a logged line. Main thread only.
//
//     engine::Resources::SetFolder(exeFolder / "Resources");                  // at start
//     auto* form = engine::Resources::Load<engine::TemplateAsset>("Launch/LaunchForm");
//     if (form) engine::Instantiate(*form, ui->transform());

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/TypeInfo.h"
#include "engine/templates/Asset.h"

namespace engine {

class Resources {
public:
    Resources() = delete;

    // Sets the folder; every resource loaded from the previous one is released (Refs to it read
    // as none).
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& folder();

    // The first resource found at `path` in the order above; none, logged, when there is none
    // or `path` is not a relative path inside the folder.
    static Asset* Load(std::string_view path);
    // Only forms whose asset is a `type` (TemplateAsset, Sprite, TextAsset or a base of them).
    static Asset* Load(std::string_view path, const TypeInfo& type);
    template <class T>
    static T* Load(std::string_view path) {
        const TypeInfo* type = TypeInfo::Of<T>();
        return type != nullptr ? dynamic_cast<T*>(Load(path, *type)) : nullptr;
    }

    // Whether a resource of some form is at `path`, without loading it or logging.
    static bool Exists(std::string_view path);

    // Resolves asset paths among the built-in resources.
    static std::shared_ptr<AssetResolver> resolver();
};

}  // namespace engine
