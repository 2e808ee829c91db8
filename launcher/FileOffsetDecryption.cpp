/*
 * Opens bundles straight from their files at a fixed offset, either at once or as a load request.
 * Each result fills one of its two slots and leaves the other null, and the fallback leaves both
 * at their defaults.
 */
#include "launcher/FileOffsetDecryption.h"

#include "engine/assets/AssetBundle.h"

// Ties the engine's head size to the 32 that GetFileOffset returns, so a change on the engine's
// side stops the build.
static_assert(engine::kBundleHeadSize == 32, "the launcher's bundle files have a 32-byte head");

engine::DecryptResult FileOffsetDecryption::LoadAssetBundle(
    const engine::DecryptFileInfo& fileInfo) {
    return {engine::AssetBundle::LoadFromFile(fileInfo.FileLoadPath, fileInfo.FileLoadCRC,
                                              GetFileOffset()),
            nullptr};
}

engine::DecryptResult FileOffsetDecryption::LoadAssetBundleAsync(
    const engine::DecryptFileInfo& fileInfo) {
    return {nullptr, engine::AssetBundle::LoadFromFileAsync(fileInfo.FileLoadPath,
                                                            fileInfo.FileLoadCRC, GetFileOffset())};
}

engine::DecryptResult FileOffsetDecryption::LoadAssetBundleFallback(
    const engine::DecryptFileInfo&) {
    return {};
}

std::string FileOffsetDecryption::ReadFileData(const engine::DecryptFileInfo&) {
    throw NotImplementedException("FileOffsetDecryption.ReadFileData is not implemented");
}

std::string FileOffsetDecryption::ReadFileText(const engine::DecryptFileInfo&) {
    throw NotImplementedException("FileOffsetDecryption.ReadFileText is not implemented");
}
