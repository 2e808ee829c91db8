// Fuzzes the package manifest's parser. A manifest that is read writes back as bytes that read
// as the same manifest and write as the same bytes again; what it lists holds to the rules the
// parser promises (safe names, every asset in a listed bundle).

#include <set>

#include "engine/assets/Manifest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::optional<engine::PackageManifest> manifest =
        engine::PackageManifest::Parse({data, size}, error);
    if (!manifest) {
        stg_fuzz::Check(!error.empty(), "a refused manifest says why");
        return 0;
    }
    stg_fuzz::Check(engine::IsSafeName(manifest->package) && engine::IsSafeName(manifest->version),
                    "the package name and version are safe names");
    std::set<std::string, std::less<>> bundles;
    for (const engine::ManifestBundle& bundle : manifest->bundles) {
        stg_fuzz::Check(engine::IsSafeName(bundle.file), "bundle files have safe names");
        bundles.insert(bundle.name);
    }
    for (const engine::ManifestAsset& asset : manifest->assets) {
        stg_fuzz::Check(bundles.contains(asset.bundle), "every asset is in a listed bundle");
    }
    const std::string written = manifest->Write();
    const std::optional<engine::PackageManifest> again =
        engine::PackageManifest::Parse(stg_fuzz::AsBytes(written), error);
    stg_fuzz::Check(again.has_value(), "a written manifest reads again");
    stg_fuzz::Check(again->Write() == written, "a manifest writes as the same bytes again");
    return 0;
}
