// The LoadDlls step of the status machine: the metadata files and the hot-update modules out of
// the patched default package.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "engine/assets/Digest.h"
#include "engine/core/Log.h"
#include "engine/hotload/Runtime.h"
#include "engine/templates/TextAsset.h"
#include "launcher/HotfixHelper.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgResourceComponent.h"

namespace {

constexpr const char* kAotFileList = "Assets/GameMain/HotfixDlls/AotFileList.txt";
constexpr const char* kHotfixFileList = "Assets/GameMain/HotfixDlls/HotfixFileList.txt";

// "Assets/GameMain/HotfixDlls/{0}.bytes" with the listed name as it stands.
std::string DllAssetPath(const std::string& name) {
    return "Assets/GameMain/HotfixDlls/" + name + ".bytes";
}

// The names of a file list: a JSON array of strings, else none.
std::optional<std::vector<std::string>> ReadNameList(std::string_view text) {
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const nlohmann::json& name : list) {
        if (!name.is_string()) return std::nullopt;
        names.push_back(name.get<std::string>());
    }
    return names;
}

// The names of the list asset, or none after a logged error: a list that did not load, is no
// JSON array of names, or is empty (nothing would ever count as done).
std::optional<std::vector<std::string>> ListedNames(const engine::TextAsset* list,
                                                    const char* path) {
    // A null list is a load that failed, and it passes through without a message here. Both
    // callers answer none by entering Failed.
    if (list == nullptr) return std::nullopt;
    std::optional<std::vector<std::string>> names = ReadNameList(list->text());
    if (!names) {
        engine::Log::Error(std::string("LoadDlls: ") + path + " is not a JSON array of names");
    } else if (names->empty()) {
        engine::Log::Error(std::string("LoadDlls: ") + path + " lists no file");
        names.reset();
    }
    return names;
}

// Modules the process has loaded. The runtime loads a module once for the life of the process,
// so a retry that meets the same bytes again takes the module loaded before. The bytes are not
// hashed: only a module of the same length can be the same, and that one compares them with the
// bytes it was loaded from (docs/hotload.md).
std::vector<const engine::hotload::Module*>& LoadedModules() {
    // Allocated once and never freed, so the record outlives every component and attempt and no
    // destructor runs on it at process exit. The vector holds plain pointers and does not own the
    // modules.
    static auto* loaded = new std::vector<const engine::hotload::Module*>;
    return *loaded;
}

const engine::hotload::Module* LoadedBefore(std::span<const std::uint8_t> bytes) {
    for (const engine::hotload::Module* module : LoadedModules()) {
        // The length test comes first, so the byte comparison runs only for modules that could
        // match.
        if (module->size() == bytes.size() && module->HasBytes(bytes)) return module;
    }
    return nullptr;
}

}  // namespace

// Starts both halves of the step; neither waits for the other, and Update decides when they are
// done. The counters return to zero first because a retry enters here again and Update compares
// them with the new totals.
void StgHotfixComponent::EnterStatusLoadDlls() {
    if (!Enter(HotfixStatus::LoadDlls)) return;
    DllTotalProgress = 0;
    DllLoadedProgress = 0;
    AotTotalProgress = 0;
    AotLoadedProgress = 0;
    m_AotCompleted = 0;
    m_AotFailed = false;
    CorvidAssemblies.clear();
    const std::uint64_t attempt = m_Attempt;
    LoadMetadataFiles(attempt);
    // LoadMetadataFiles can fail before it returns, and a listener told of Failed may restart the
    // machine inside that call. The attempt number has then moved on, and loading modules here
    // would mix the old attempt into the new one.
    if (attempt == m_Attempt) LoadHotfixFiles(attempt);
}

// Every load of this step goes through here. The callback may run before this method returns, as
// it does when there is no resource component or no package, so callers must be ready for a
// re-entrant answer.
void StgHotfixComponent::LoadText(std::uint64_t attempt, const std::string& path,
                                  std::function<void(const engine::TextAsset*)> then) {
    StgResourceComponent* resource = StgBuiltinEntry::Resource.Get();
    if (resource == nullptr) {
        engine::Log::Error("LoadDlls: the launcher has no resource component");
        then(nullptr);
        return;
    }
    // Without a package the load refuses (logged) and calls nobody back.
    const bool answers = resource->DefaultPackage != nullptr;
    const engine::Ref<StgHotfixComponent> self(this);
    resource->LoadAsset<engine::TextAsset>(
        path, [self, attempt, then](bool success, engine::Object* asset) {
            StgHotfixComponent* hotfix = self.Get();
            // A load begun in attempt 4 that ends after Init has counted 5 is dropped here, before
            // it can touch the new attempt's counters. The null check comes first because the
            // callers' callbacks capture a plain this pointer. An asset of another type reaches
            // them as null, just like a failed load.
            if (hotfix == nullptr || attempt != hotfix->m_Attempt) return;
            then(success ? dynamic_cast<const engine::TextAsset*>(asset) : nullptr);
        });
    if (!answers) then(nullptr);
}

// Loads the list, then starts a load for each name without waiting for the one before. A bad list
// fails the attempt at once, while a bad file is only noted for Update to act on.
void StgHotfixComponent::LoadMetadataFiles(std::uint64_t attempt) {
    engine::Log::Info("开始补充元数据AOT");
    LoadText(attempt, kAotFileList, [this, attempt](const engine::TextAsset* list) {
        const std::optional<std::vector<std::string>> names = ListedNames(list, kAotFileList);
        if (!names) {
            EnterStatusFailed();
            return;
        }
        AotTotalProgress += static_cast<std::int32_t>(names->size());
        for (const std::string& name : *names) {
            const std::string path = DllAssetPath(name);
            engine::Log::Info("开始补充元数据: " + name);
            LoadText(attempt, path, [this, path](const engine::TextAsset* file) {
                // Counted for success and failure alike, so Update can tell when no metadata load
                // is outstanding.
                ++m_AotCompleted;
                if (file != nullptr &&
                    HotfixHelper::LoadMetadataForAOTAssembly(engine::AsBytes(file->bytes()))) {
                    ++AotLoadedProgress;
                    engine::Log::Info("补充元数据成功: " + path);
                    return;
                }
                m_AotFailed = true;
                if (file != nullptr) engine::Log::Info("补充元数据失败: " + path);
            });
        }
    });
}

void StgHotfixComponent::LoadHotfixFiles(std::uint64_t attempt) {
    engine::Log::Info("开始加载热更新dll");
    LoadText(attempt, kHotfixFileList, [this, attempt](const engine::TextAsset* list) {
        std::optional<std::vector<std::string>> names = ListedNames(list, kHotfixFileList);
        if (!names) {
            EnterStatusFailed();
            return;
        }
        hotfixDllsList = std::move(*names);
        DllTotalProgress += static_cast<std::int32_t>(hotfixDllsList.size());
        LoadHotfixDll(attempt, 0);
    });
}

// Loads one module and, from its callback, the next, so modules load strictly in list order. The
// name leaves the list before its load starts, which is why the next call uses index 0 again: with
// A, B, C listed, A is taken out and B is first when A is done.
void StgHotfixComponent::LoadHotfixDll(std::uint64_t attempt, std::size_t idx) {
    if (idx >= hotfixDllsList.size()) {
        EnterStatusFailed();
        return;
    }
    // Copied, not referenced: the erase below destroys the element, and the callback needs the
    // name later.
    const std::string name = hotfixDllsList[idx];
    const std::string path = DllAssetPath(name);
    hotfixDllsList.erase(hotfixDllsList.begin() + static_cast<std::ptrdiff_t>(idx));
    LoadText(attempt, path, [this, attempt, name, path](const engine::TextAsset* file) {
        if (file == nullptr) {
            EnterStatusFailed();
            return;
        }
        std::string error;
        if (!LoadHotfixModule(name, path, file->bytes(), error)) {
            engine::Log::Error("Assembly.Load加载热更dll失败: " + path + ", Error: " + error);
            EnterStatusFailed();
            return;
        }
        engine::Log::Info("Dll加载成功: " + path);
        if (!hotfixDllsList.empty()) LoadHotfixDll(attempt, 0);
    });
}

// Turns the listed file into module bytes, reuses a module the process already has or loads a new
// one, then counts it. On false the caller logs the error and enters Failed, so the remaining
// names are not loaded.
bool StgHotfixComponent::LoadHotfixModule(const std::string& name, const std::string& assetPath,
                                          std::string_view bytes, std::string& error) {
    const std::vector<std::string>& encrypted = HotfixHelper::FileNames();
    HotfixHelper::Bytes moduleBytes;
    if (std::find(encrypted.begin(), encrypted.end(), name) != encrypted.end()) {
        moduleBytes = HotfixHelper::GenerateMagic2(engine::AsBytes(bytes),
                                                   {m_Settings.keySeed, m_Settings.ivSeed});
    } else {
        moduleBytes.assign(bytes.begin(), bytes.end());
    }
    // The comparison uses the bytes after decryption, the same form that is passed to LoadModule.
    const engine::hotload::Module* module = LoadedBefore(moduleBytes);
    if (module == nullptr) {
        const engine::hotload::ModuleLoadResult loaded =
            engine::hotload::Runtime::Shared().LoadModule(moduleBytes, assetPath);
        if (!loaded) {
            error = loaded.error;
            return false;
        }
        module = loaded.module;
        // Recorded only after a successful load, so a module that failed is tried again on the
        // next attempt.
        LoadedModules().push_back(module);
    }
    ++DllLoadedProgress;
    if (name.starts_with("Corvid.Nebo")) {
        // try_emplace keeps the first entry, so a matching name listed twice fails the step. A
        // retry does not trip over its own earlier entries because EnterStatusLoadDlls clears the
        // map.
        if (!CorvidAssemblies.try_emplace(name, module).second) {
            error = "an assembly named " + name + " is loaded already";
            return false;
        }
    }
    return true;
}

void StgHotfixComponent::Update() {
    if (_currentStatus != HotfixStatus::LoadDlls) return;
    // Failure waits for the last metadata load to end. With three files and the second one bad,
    // two completed is not enough; at three completed and two loaded, Failed is entered.
    if (m_AotFailed && m_AotCompleted >= AotTotalProgress) {
        EnterStatusFailed();
        return;
    }
    // Both totals must be known first. If only the metadata list had arrived and its 3 files were
    // loaded, 3 of 3 would pass with no module loaded. With 2 modules and 3 metadata files the sum
    // must reach 5.
    if (DllTotalProgress > 0 && AotTotalProgress > 0 &&
        DllLoadedProgress + AotLoadedProgress >= DllTotalProgress + AotTotalProgress) {
        EnterStatusHotfixFinished();
    }
}
