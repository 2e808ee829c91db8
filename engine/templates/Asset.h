#pragma once
// Assets: engine objects loaded from stored data (templates, text assets, sprites), and the
// resolver through which stored data reaches other assets by path.
//
// An asset is owned by whoever loaded it (the built-in resources, an asset package) and refuses
// Object::Destroy; every Ref to it reads as none once its owner lets it go. Assets are built from
// bytes or JSON in memory, never from the file system themselves, so a bundle can hold them as
// well as the built-in resource folder. Building one touches no scene, so it may happen off the
// main thread.

#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    ~Asset() override;

    // The path it was loaded by ("Launch/LaunchForm"), which a saved template writes for a
    // reference to it; empty for an asset made in code.
    const std::string& assetPath() const { return m_assetPath; }
    void SetAssetPath(std::string path) { m_assetPath = std::move(path); }

protected:
    explicit Asset(std::string name) : Object(std::move(name)) {}

private:
    std::string m_assetPath;
};

// Finds the asset that stored data names by path, for example the sprite of an image. The
// resolver (or whoever stands behind it) keeps the asset alive; none when there is no such asset.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    virtual Object* ResolveAsset(std::string_view path) = 0;
};

}  // namespace engine
