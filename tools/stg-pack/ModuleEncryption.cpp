#include "tools/stg-pack/ModuleEncryption.h"

#include <algorithm>
#include <string>

#include "engine/assets/Digest.h"
#include "launcher/HotfixHelper.h"

namespace stg {
namespace {

constexpr std::string_view kModuleFolder = "Assets/GameMain/HotfixDlls/";
constexpr std::string_view kModuleSuffix = ".bytes";

// The listed name of the module stored at `assetPath`, if it is one of the encrypted list.
bool IsEncryptedModule(std::string_view assetPath) {
    if (!assetPath.starts_with(kModuleFolder) || !assetPath.ends_with(kModuleSuffix)) return false;
    assetPath.remove_prefix(kModuleFolder.size());
    assetPath.remove_suffix(kModuleSuffix.size());
    const std::vector<std::string>& names = HotfixHelper::FileNames();
    return std::find(names.begin(), names.end(), assetPath) != names.end();
}

}  // namespace

AssetTransform ModuleEncryption(std::string_view keySeed, std::string_view ivSeed,
                                std::vector<std::string>& encrypted) {
    // The seeds are kept by the transform: the views given may not outlive this call.
    return {"module encryption",
            [&encrypted, key = std::string(keySeed), iv = std::string(ivSeed)](
                const std::string& assetPath, std::string& bytes, std::string& error) {
                if (!IsEncryptedModule(assetPath)) return true;
                const HotfixHelper::Bytes sealed =
                    HotfixHelper::GenerateMagic1(engine::AsBytes(bytes), {key, iv});
                // The helper hands back its input when the cipher fails; PKCS#7 always adds at
                // least one byte, so a real result is longer.
                if (sealed.size() <= bytes.size()) {
                    error = "AES-256-CBC encryption failed";
                    return false;
                }
                bytes.assign(sealed.begin(), sealed.end());
                encrypted.push_back(assetPath);
                return true;
            }};
}

}  // namespace stg
