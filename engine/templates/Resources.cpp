/*
 * Finds assets by path under one folder, builds them from their files and keeps them for reuse.
 * Load tries the file forms in table order, skips those whose class does not fit the wanted type,
 * then returns the kept asset or hands the file's bytes to Build. One process-wide Store holds the
 * folder and owns the assets, so pointers from Load die when SetFolder runs. Templates receive a
 * resolver that leads back into Load, so their asset references go through the same store.
 */
#include "engine/templates/Resources.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"

namespace engine {
namespace {

enum class Form { Template, Sprite, Text };

struct FileForm {
    std::string_view extension;
    Form form;
};

// Table order is search order: with both P.json and P.txt present, an untyped Load gives the
// template.
constexpr FileForm kForms[] = {
    {".json", Form::Template}, {".sprite.json", Form::Sprite}, {".txt", Form::Text},
    {".xml", Form::Text},      {".bytes", Form::Text},
};

const TypeInfo& ClassOf(Form form) {
    switch (form) {
        case Form::Template: return *TypeInfo::Of<TemplateAsset>();
        case Form::Sprite: return *TypeInfo::Of<Sprite>();
        case Form::Text: break;
    }
    return *TypeInfo::Of<TextAsset>();
}

struct Store {
    std::filesystem::path folder;
    // By file name inside the folder, extension included.
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> loaded;
};

Store& TheStore() {
    static Store store;
    return store;
}

// A relative path of plain pieces: it cannot leave the folder.
bool IsResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t begin = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" begin becomes 2, equal
    // to the size, and the empty last piece is refused. For "a/b" begin ends at 4, past the size
    // of 3.
    while (begin <= path.size()) {
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        const std::string_view piece = path.substr(begin, slash - begin);
        if (piece.empty() || piece == "." || piece == "..") return false;
        begin = slash + 1;
    }
    return true;
}

std::unique_ptr<Asset> Build(Form form, std::string bytes, std::string_view path,
                             const std::string& file) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name;
    // "Launch/LaunchForm" gives "LaunchForm".
    std::string name(path.substr(path.rfind('/') + 1));
    std::unique_ptr<Asset> asset;
    switch (form) {
        case Form::Template:
            asset = TemplateAsset::FromBytes(bytes, std::move(name), Resources::resolver(), file);
            break;
        case Form::Sprite: asset = Sprite::FromBytes(bytes, std::move(name), file); break;
        case Form::Text:
            asset = std::make_unique<TextAsset>(std::move(name), std::move(bytes));
            break;
    }
    if (asset != nullptr) asset->SetAssetPath(std::string(path));
    return asset;
}

class BuiltinResolver final : public AssetResolver {
public:
    Object* ResolveAsset(std::string_view path) override { return Resources::Load(path); }
};

}  // namespace

void Resources::SetFolder(std::filesystem::path folder) {
    Store& store = TheStore();
    store.loaded.clear();
    store.folder = std::move(folder);
}

const std::filesystem::path& Resources::folder() {
    return TheStore().folder;
}

Asset* Resources::Load(std::string_view path) {
    return Load(path, *TypeInfo::Of<Asset>());
}

Asset* Resources::Load(std::string_view path, const TypeInfo& type) {
    Store& store = TheStore();
    if (!IsResourcePath(path)) {
        Log::Error("Resources: \"" + std::string(path) +
                   "\" is not a resource path (relative, without empty, \".\" or \"..\" pieces)");
        return nullptr;
    }
    for (const FileForm& form : kForms) {
        if (!ClassOf(form.form).Is(type)) continue;
        std::string file = std::string(path) + std::string(form.extension);
        if (auto it = store.loaded.find(file); it != store.loaded.end()) return it->second.get();
        const std::filesystem::path full = store.folder / file;
        // The error_code overload does not throw; a file that is missing or cannot be examined
        // just moves the search to the next form.
        std::error_code error;
        if (!std::filesystem::is_regular_file(full, error)) continue;
        std::ifstream in(full, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in || !bytes) {
            Log::Error("Resources: \"" + full.string() + "\" could not be read");
            return nullptr;
        }
        std::unique_ptr<Asset> asset = Build(form.form, std::move(bytes).str(), path, file);
        // A file that exists but is refused ends the search, without trying later forms. Nothing
        // is stored, so the next Load reads it again.
        if (asset == nullptr) return nullptr;
        return store.loaded.emplace(std::move(file), std::move(asset)).first->second.get();
    }
    Log::Warning("Resources: no built-in " +
                 (&type == TypeInfo::Of<Asset>() ? std::string("resource") : type.name()) + " \"" +
                 std::string(path) + "\" in \"" + store.folder.string() + "\"");
    return nullptr;
}

bool Resources::Exists(std::string_view path) {
    if (!IsResourcePath(path)) return false;
    const Store& store = TheStore();
    for (const FileForm& form : kForms) {
        const std::string file = std::string(path) + std::string(form.extension);
        std::error_code error;
        // A kept asset counts even if its file has gone since. The contents are not checked, so
        // Load may still refuse what is found here.
        if (store.loaded.contains(file) ||
            std::filesystem::is_regular_file(store.folder / file, error)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<AssetResolver> Resources::resolver() {
    // The resolver holds no state, so one instance serves every built-in template and follows a
    // change of folder.
    static const auto builtin = std::make_shared<BuiltinResolver>();
    return builtin;
}

}  // namespace engine
