// Fuzzes the opening of bundle files and the building of the assets they hold. The first byte
// chooses the form: even, the rest is the whole file (its 32-byte head, then bundle data); odd,
// the rest is a table of contents, a NUL byte and the assets' bytes, which the harness frames as
// bundle data under a head with the right CRC, so that the search reaches the table and the
// assets. An opened bundle lists only names it holds, and each of them loads as its kind or is
// refused with a reason, the same asset each time.

#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Digest.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/Asset.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Framed(std::string_view rest) {
    const std::size_t split = rest.find('\0');
    const std::string_view table = rest.substr(0, split);
    const std::string_view payload =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    std::string data = "STGBNDL1";
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((table.size() >> (8 * i)) & 0xFF));
    data.append(table);
    data.append(payload);
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<stg_fuzz::Chosen> input = stg_fuzz::ChooseByFirstByte(data, size);
    if (!input) return 0;
    std::string file;
    std::uint32_t crc = 0;
    if ((input->form & 1) != 0) {
        const std::string bundleData = Framed(input->rest);
        crc = engine::Crc32(bundleData);
        file = engine::WriteBundleHead(bundleData.size(), crc) + bundleData;
    } else {
        file = std::string(input->rest);
    }
    const std::filesystem::path path = stg_fuzz::WorkFolder() / "fuzzed.bundle";
    stg_fuzz::WriteBytes(path, file);

    std::string error;
    const std::shared_ptr<engine::AssetBundle> bundle =
        engine::AssetBundle::Open(path, crc, engine::kBundleHeadSize, error);
    if (bundle == nullptr) {
        stg_fuzz::Check(!error.empty(), "a refused bundle says why");
        return 0;
    }
    const engine::TypeInfo* asset = engine::TypeInfo::Of<engine::Asset>();
    stg_fuzz::Check(asset != nullptr, "assets are registered");
    for (const std::string& name : bundle->GetAllAssetNames()) {
        stg_fuzz::Check(bundle->Contains(name), "a listed asset is held");
        std::string why;
        engine::Asset* first = bundle->LoadAsset(name, *asset, why);
        stg_fuzz::Check(first != nullptr || !why.empty(), "a refused asset says why");
        if (first == nullptr) continue;
        std::string again;
        stg_fuzz::Check(bundle->LoadAsset(name, *asset, again) == first,
                        "an asset is built once and kept");
    }
    stg_fuzz::Check(!bundle->Contains("\x01 not listed"), "an unlisted name is not held");
    return 0;
}
