#pragma once
// The package builder's module-encryption step: the hot-update modules that the launcher's
// encrypted list names are stored AES-256-CBC encrypted with PKCS#7 padding, under the key and IV
// the launcher derives from the settings' seeds. It uses the launcher's own cipher helper (the
// build-side twin of its decryption) and its list, so that both sides cannot drift apart.

#include <string>
#include <string_view>
#include <vector>

#include "tools/stg-pack/Pack.h"

namespace stg {

// The step for PackOptions::transforms. It encrypts the asset "Assets/GameMain/HotfixDlls/{name}
// .bytes" when {name} is in the encrypted list, leaves every other asset as it is, and appends
// each encrypted asset's path to `encrypted`, which must outlive the build. The seeds are the
// settings' key and IV seeds; they are never logged.
AssetTransform ModuleEncryption(std::string_view keySeed, std::string_view ivSeed,
                                std::vector<std::string>& encrypted);

}  // namespace stg
