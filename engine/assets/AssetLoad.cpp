// Asset loads: the open of a bundle (checked file, then the decryption service) and the load of
// one asset from it.

#include "engine/assets/AssetPackage.h"
#include "engine/assets/detail/PackageState.h"

namespace engine {
namespace detail {
namespace {

// Opens one bundle of the active manifest: finds its file, checks its size and SHA-256, and
// opens it through the decryption service (its asynchronous form, then the fallback).
class BundleLoadOperation final : public AsyncOperationBase {
public:
    // Keeps its own copy of the manifest entry, so the entry stays valid when another manifest is
    // activated during the load. The shared state keeps the package's data alive for as long as
    // the load.
    BundleLoadOperation(std::shared_ptr<PackageState> package, ManifestBundle bundle)
        : m_package(std::move(package)), m_bundle(std::move(bundle)) {}

    void Begin() { StartOperation(); }

protected:
    // The first update locates the file and starts the open; later ones wait for the request.
    // m_info doubles as the mark that Open got past the file check. Bundle and error text are
    // copied from the request before it is dropped.
    void OnUpdate() override {
        if (!m_info) {
            Open();
        } else if (m_request && m_request->IsDone()) {
            std::shared_ptr<AssetBundle> bundle = m_request->assetBundle();
            const std::string requestError = m_request->Error();
            m_request.reset();
            if (bundle) {
                Take(std::move(bundle));
            } else if (!m_triedFallback) {
                // The first failure's text is kept: if the fallback yields neither a bundle nor a
                // request, Handle ends the load with it.
                m_error = requestError;
                Fallback();
            } else {
                End(requestError);
            }
        }
    }

    // Leaves bundleLoads alone: PackageState::Destroy walks that map while it aborts the loads,
    // and clears it afterwards.
    void OnAbort() override { m_request.reset(); }

private:
    void Open() {
        std::string error;
        const std::optional<LocatedFile> located = m_package->LocateChecked(m_bundle, error);
        if (!located) {
            End(error);
            return;
        }
        m_info = DecryptFileInfo{m_bundle.name, located->file.string(), m_bundle.crc};
        m_decryption = located->decryption;
        if (m_decryption == nullptr) {
            m_triedFallback = true;  // nothing to fall back to
            Await(AssetBundle::LoadFromFileAsync(located->file, m_bundle.crc, 0));
            return;
        }
        Handle(m_decryption->LoadAssetBundleAsync(*m_info));
    }

    void Fallback() {
        m_triedFallback = true;
        Handle(m_decryption->LoadAssetBundleFallback(*m_info));
    }

    // Tries a finished bundle, then a request to wait for, then the fallback, once. Fallback sets
    // m_triedFallback before its own result comes back here, so the two methods cannot call each
    // other without end.
    void Handle(DecryptResult result) {
        if (result.Result) {
            Take(std::move(result.Result));
        } else if (result.CreateRequest) {
            Await(std::move(result.CreateRequest));
        } else if (!m_triedFallback) {
            Fallback();
        } else {
            End(m_error);
        }
    }

    void Await(std::shared_ptr<AssetBundleCreateRequest> request) {
        request->SetPriority(Priority());
        m_request = std::move(request);
    }

    // Adopt puts the bundle among the package's open ones, where AssetHandle::OnUpdate looks for
    // it. The load leaves bundleLoads before it succeeds, so a later request for the name starts a
    // new one.
    void Take(std::shared_ptr<AssetBundle> bundle) {
        std::string error;
        if (!m_package->Adopt(m_bundle, std::move(bundle), error)) {
            End(error);
            return;
        }
        m_package->bundleLoads.erase(m_bundle.name);
        Succeed();
    }

    void End(const std::string& reason) {
        m_package->bundleLoads.erase(m_bundle.name);
        Fail("bundle " + m_bundle.name + " could not be opened" +
             (reason.empty() ? std::string() : ": " + reason));
    }

    std::shared_ptr<PackageState> m_package;
    ManifestBundle m_bundle;
    std::optional<DecryptFileInfo> m_info;
    IDecryptionServices* m_decryption = nullptr;
    std::shared_ptr<AssetBundleCreateRequest> m_request;
    bool m_triedFallback = false;
    std::string m_error;
};

}  // namespace

// Handles that want the same bundle share one load, whose priority only rises here: with a load at
// 5, a request at 3 changes nothing and one at 8 lifts it to 8. The name has to be in the active
// manifest, since at throws for an unknown one.
std::shared_ptr<AsyncOperationBase> PackageState::RequestBundle(const std::string& bundleName,
                                                                std::uint32_t priority) {
    if (const auto it = bundleLoads.find(bundleName); it != bundleLoads.end()) {
        if (it->second->Priority() < priority) it->second->SetPriority(priority);
        return it->second;
    }
    const ManifestBundle& bundle =
        manifest->manifest.bundles[manifest->bundleByName.at(bundleName)];
    auto load = std::make_shared<BundleLoadOperation>(shared_from_this(), bundle);
    load->SetPriority(priority);
    // Listed before it begins, so that an end reached within Begin finds its entry and erases it.
    bundleLoads.emplace(bundleName, load);
    load->Begin();
    return load;
}

}  // namespace detail

AssetHandle::AssetHandle(std::shared_ptr<detail::PackageState> package, std::string path,
                         const TypeInfo& type)
    : m_package(std::move(package)), m_path(std::move(path)), m_type(&type) {}

void AssetHandle::OnStart() {
    detail::PackageState& state = *m_package;
    if (const auto refusal = state.RefuseUnlessReady()) {
        Fail(*refusal);
    } else if (!state.manifest) {
        Fail("package " + state.name + " has no manifest");
    } else if (!state.manifest->bundleOfAsset.contains(m_path)) {
        Fail("package " + state.name + " has no asset \"" + m_path + "\"");
    }
}

// Manifest and path are looked up on each update, because another manifest may have been activated
// since the last one. While the bundle is not open the handle only asks for it and returns; the
// asset is built in the update that finds it open.
void AssetHandle::OnUpdate() {
    detail::PackageState& state = *m_package;
    if (!state.manifest) {
        Fail("package " + state.name + " has no manifest");
        return;
    }
    const auto where = state.manifest->bundleOfAsset.find(m_path);
    if (where == state.manifest->bundleOfAsset.end()) {
        Fail("package " + state.name + " has no asset \"" + m_path + "\"");
        return;
    }
    const std::string& bundleName = state.manifest->manifest.bundles[where->second].name;
    const auto open = state.bundles.find(bundleName);
    if (open == state.bundles.end()) {
        // A load that is done, has not failed and yet left no open bundle means that the bundle
        // was dropped again, as Activate does when its file changes; it is then requested anew.
        if (m_bundleLoad && m_bundleLoad->Status() == EOperationStatus::Failed) {
            Fail(m_bundleLoad->Error());
        } else if (!m_bundleLoad || m_bundleLoad->IsDone()) {
            m_bundleLoad = state.RequestBundle(bundleName, Priority());
        }
        return;
    }
    m_bundleLoad.reset();
    std::string error;
    Asset* asset = open->second.bundle->LoadAsset(m_path, *m_type, error);
    if (asset == nullptr) {
        Fail(std::move(error));
        return;
    }
    m_asset = asset;
    Succeed();
}

bool AssetPackage::IsListed(std::string_view path) const {
    return m_state->manifest && m_state->manifest->bundleOfAsset.contains(std::string(path));
}

std::shared_ptr<AssetHandle> AssetPackage::LoadAssetAsync(std::string path, const TypeInfo& type,
                                                          std::uint32_t priority) {
    auto handle = std::make_shared<AssetHandle>(m_state, std::move(path), type);
    handle->SetPriority(priority);
    // Tracked before it starts, so that destroying the package can abort it.
    m_state->Track(handle);
    handle->StartOperation();
    return handle;
}

}  // namespace engine
