/*
 * Runs the life of a package: initialise it, ask the remote for a version, activate that version's
 * manifest and keep the cache in order. These steps are operations on one shared PackageState, and
 * most are refused unless its phase is Ready. A manifest becomes active through Accept, whether it
 * comes from the cache or the remote, and its bundle list then decides which files are looked up,
 * opened and kept. The state also records which cached files were hashed, so that checks before a
 * download can skip unchanged ones. Destroy ends the running operations before it drops what they
 * use.
 */
#include "engine/assets/AssetPackage.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/assets/Digest.h"
#include "engine/assets/Files.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Signature.h"
#include "engine/assets/detail/PackageState.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StoredFile.h"
#include "engine/templates/Resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using detail::PackageState;
using Phase = PackageState::Phase;

// "1.0.3\r\n" gives "1.0.3", and a body of blanks alone gives an empty string. Blanks inside the
// text stay, for IsSafeName to judge.
std::string TrimmedVersion(std::string_view body) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!body.empty() && isSpace(body.front())) body.remove_prefix(1);
    while (!body.empty() && isSpace(body.back())) body.remove_suffix(1);
    return std::string(body);
}

// Resolves the asset paths that a package's templates name, among the package's own assets.
class PackageResolver final : public AssetResolver {
public:
    // Weak, since the state owns its resolver and lends it to its bundles; a shared pointer would
    // close a cycle that keeps the package's state alive.
    explicit PackageResolver(std::weak_ptr<PackageState> package) : m_package(std::move(package)) {}

    // Opens the bundle at once instead of through an operation, because the caller needs the
    // object as the return value. A path outside the manifest gives none without a log line; a
    // bundle or an asset that fails logs its reason.
    Object* ResolveAsset(std::string_view path) override {
        const std::shared_ptr<PackageState> package = m_package.lock();
        if (!package || !package->manifest) return nullptr;
        const auto it = package->manifest->bundleOfAsset.find(std::string(path));
        if (it == package->manifest->bundleOfAsset.end()) return nullptr;
        const ManifestBundle& bundle = package->manifest->manifest.bundles[it->second];
        std::string error;
        AssetBundle* open = package->OpenBundleNow(bundle.name, error);
        Asset* asset =
            open != nullptr ? open->LoadAsset(path, *TypeInfo::Of<Asset>(), error) : nullptr;
        if (asset == nullptr) Log::Error("Package " + package->name + ": " + error);
        return asset;
    }

private:
    std::weak_ptr<PackageState> m_package;
};

// Makes and tracks the operation but does not start it; the caller does, after setting what it
// still needs, as InitializeAsync does with the parameters.
template <class Op, class... Args>
std::shared_ptr<Op> Started(const std::shared_ptr<PackageState>& state, Args&&... args) {
    auto operation = std::make_shared<Op>(state, std::forward<Args>(args)...);
    state->Track(operation);
    return operation;
}

}  // namespace

// ---- Parameters
// ----------------------------------------------------------------------------------

FileSystemParameters FileSystemParameters::CreateDefaultBuiltinFileSystemParameters(
    std::shared_ptr<IDecryptionServices> decryption, fs::path root) {
    // An empty root stands for the default folder, which InitializationOperation fills in. The
    // kind lets that operation refuse two file systems passed in each other's place.
    FileSystemParameters parameters;
    parameters.kind = Kind::Builtin;
    parameters.root = std::move(root);
    parameters.decryptionServices = std::move(decryption);
    return parameters;
}

FileSystemParameters FileSystemParameters::CreateDefaultCacheFileSystemParameters(
    std::shared_ptr<IRemoteServices> remote, std::shared_ptr<IDecryptionServices> decryption,
    fs::path root) {
    FileSystemParameters parameters;
    parameters.kind = Kind::Cache;
    parameters.root = std::move(root);
    parameters.remoteServices = std::move(remote);
    parameters.decryptionServices = std::move(decryption);
    return parameters;
}

void FileSystemParameters::AddParameter(std::string key, std::any value) {
    parameters[std::move(key)] = std::move(value);
}

// ---- Package state
// -------------------------------------------------------------------------------

namespace detail {

// Held weakly, so tracking keeps no operation alive. Ended ones are swept out whenever a new one
// is added, which keeps the list from growing without end.
void PackageState::Track(const std::shared_ptr<AsyncOperationBase>& operation) {
    std::erase_if(operations, [](const auto& weak) {
        const auto op = weak.lock();
        return !op || op->IsDone();
    });
    operations.push_back(operation);
}

std::optional<std::string> PackageState::RefuseUnlessReady() const {
    switch (phase) {
        case Phase::Ready: return std::nullopt;
        case Phase::Destroyed: return "package " + name + " has been destroyed";
        case Phase::Created:
        case Phase::Initializing: break;
    }
    return "package " + name + " is not initialised";
}

// Builds the lookups aside and swaps them in last, so an asset of an unlisted bundle, for which at
// throws, leaves the old manifest in force. The maps hold positions in manifest.bundles, so that
// vector must keep its order afterwards.
void PackageState::Activate(PackageManifest fresh) {
    auto active = std::make_shared<ActiveManifest>();
    active->manifest = std::move(fresh);
    for (std::size_t i = 0; i < active->manifest.bundles.size(); ++i) {
        active->bundleByName.emplace(active->manifest.bundles[i].name, i);
    }
    for (const ManifestAsset& asset : active->manifest.assets) {
        active->bundleOfAsset.emplace(asset.path, active->bundleByName.at(asset.bundle));
    }
    // A bundle whose file changed is opened again from the new file on its next use.
    std::erase_if(bundles, [&active](const auto& entry) {
        const auto it = active->bundleByName.find(entry.first);
        return it == active->bundleByName.end() ||
               active->manifest.bundles[it->second].file != entry.second.file;
    });
    manifest = std::move(active);
}

// Compares sizes only, without reading the file; LocateChecked adds the hash. The cache goes
// before the built-in folder, and each comes with its own decryption service, which may be null.
std::optional<LocatedFile> PackageState::Locate(const ManifestBundle& bundle) const {
    const auto hasListedSize = [&bundle](const fs::path& file) {
        std::error_code error;
        return fs::is_regular_file(file, error) && fs::file_size(file, error) == bundle.size &&
               !error;
    };
    if (!cacheFolder.empty()) {
        const fs::path cached = BundleFolder() / bundle.file;
        if (hasListedSize(cached)) return LocatedFile{cached, true, cacheDecryption.get()};
    }
    if (!builtinFolder.empty()) {
        const fs::path builtin = builtinFolder / bundle.file;
        if (hasListedSize(builtin)) return LocatedFile{builtin, false, builtinDecryption.get()};
    }
    return std::nullopt;
}

std::optional<LocatedFile> PackageState::LocateChecked(const ManifestBundle& bundle,
                                                       std::string& error) {
    std::optional<LocatedFile> located = Locate(bundle);
    if (!located) {
        error = "bundle file " + bundle.file + " is neither in the cache nor built in";
        return std::nullopt;
    }
    // The file is hashed at each call, whatever the verified record says, and a good cached file
    // refreshes that record. No digest at all counts as a failed check.
    const std::optional<FileDigest> digest = DigestFile(located->file);
    if (digest && digest->size == bundle.size && digest->sha256 == bundle.sha256) {
        if (located->cached) RecordVerified(located->file, digest->sha256);
        return located;
    }
    if (located->cached) {
        // Removed, so that the next downloader fetches it again.
        ForgetVerified(bundle.file);
        std::error_code removal;
        fs::remove(located->file, removal);
        error = "cached file " + bundle.file + " fails its size and SHA-256 check and " +
                (removal ? "could not be removed from the cache: " + removal.message()
                         : std::string("has been removed from the cache"));
    } else {
        error = "built-in file " + bundle.file + " fails its size and SHA-256 check";
    }
    return std::nullopt;
}

// True means that the bundle needs no download. Unlike LocateChecked, it goes on to the built-in
// folder after removing a bad cached file. A built-in file counts by its size here; its hash is
// checked when it is opened.
bool PackageState::PresentForDownload(const ManifestBundle& bundle) {
    if (!cacheFolder.empty()) {
        const fs::path cached = BundleFolder() / bundle.file;
        std::error_code error;
        // symlink_status does not follow links, so a link to a good file is not taken for a file
        // and lands in the branch that removes it. remove_all then deletes the link and not its
        // target.
        const fs::file_status status = fs::symlink_status(cached, error);
        if (fs::is_regular_file(status)) {
            if (fs::file_size(cached, error) == bundle.size && !error) {
                if (CachedFileIsSound(bundle, cached)) return true;
                ForgetVerified(bundle.file);
                fs::remove(cached, error);
                Log::Warning("Package " + name + ": cached file " + bundle.file +
                             " fails its SHA-256 check; " +
                             (error ? "it could not be removed: " + error.message()
                                    : std::string("removed, it is downloaded again")));
            }
            // A file of another size is replaced by the download.
        } else if (fs::exists(status)) {
            // A folder (or a link, or anything else) where the file belongs would refuse the
            // download's rename at every run.
            ForgetVerified(bundle.file);
            fs::remove_all(cached, error);
            Log::Warning(
                "Package " + name + ": \"" + bundle.file + "\" in the cache is not a file; " +
                (error ? "it could not be removed: " + error.message() : std::string("removed")));
        }
    }
    if (!builtinFolder.empty()) {
        const fs::path builtin = builtinFolder / bundle.file;
        std::error_code error;
        if (fs::is_regular_file(builtin, error) && fs::file_size(builtin, error) == bundle.size &&
            !error) {
            return true;
        }
    }
    return false;
}

namespace {

// Takes what tells whether a file was touched since it was hashed. The change time is there
// besides the modification time because setting the latter back moves the former. The hash stays
// empty for RecordVerified to fill in.
std::optional<VerifiedFile> StatusOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // 5 s and 20 ns give 5'000'000'020, one integer that can be stored and compared exactly.
    const auto nanoseconds = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    VerifiedFile status;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.modified = nanoseconds(info.st_mtim);
    status.changed = nanoseconds(info.st_ctim);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    return status;
}

// A record with another tag is treated as unreadable and the files are hashed again, so a changed
// layout needs a new tag.
constexpr std::string_view kVerifiedFormat = "stg-verified-1";
// About 250 bytes a bundle file.
constexpr std::size_t kMaxVerifiedRecordBytes = std::size_t{64} << 20;
// A 64-bit number has at most 20 digits, so a proper record with its newline fits easily.
constexpr std::size_t kMaxSequenceRecordBytes = 64;

}  // namespace

void PackageState::LoadVerified() {
    verified.clear();
    verifiedChanged = false;
    const StoredFileRead read = ReadStoredFile(VerifiedRecordFile(), kMaxVerifiedRecordBytes);
    if (read.status == StoredFileRead::Status::Missing) return;
    const nlohmann::json record = nlohmann::json::parse(read.bytes, nullptr, false);
    const auto files = record.is_object() && record.value("format", "") == kVerifiedFormat
                           ? record.find("files")
                           : record.end();
    if (files == record.end() || !files->is_object()) {
        // Nothing is lost: every file is hashed again before it counts as verified.
        Log::Warning("Package " + name + ": the record of verified files is unreadable; the " +
                     "cached files are checked again");
        return;
    }
    for (const auto& [file, entry] : files->items()) {
        if (!entry.is_object()) continue;
        VerifiedFile known;
        // One bad entry costs just that file: an absent key or a wrong type throws before the
        // emplace, so no half-filled entry gets in.
        try {
            known.size = entry.at("size").get<std::uint64_t>();
            known.modified = entry.at("modified").get<std::int64_t>();
            known.changed = entry.at("changed").get<std::int64_t>();
            known.inode = entry.at("inode").get<std::uint64_t>();
            known.device = entry.at("device").get<std::uint64_t>();
            known.sha256 = entry.at("sha256").get<std::string>();
        } catch (const nlohmann::json::exception&) {
            continue;  // that file is hashed again
        }
        verified.emplace(file, std::move(known));
    }
}

// Writes only after a change. The flag is cleared even when the write fails, so the next attempt
// waits for another change; the map in memory stays usable meanwhile.
void PackageState::SaveVerified() {
    if (!verifiedChanged || cacheFolder.empty()) return;
    nlohmann::json files = nlohmann::json::object();
    for (const auto& [file, known] : verified) {
        files[file] = {{"size", known.size},       {"modified", known.modified},
                       {"changed", known.changed}, {"inode", known.inode},
                       {"device", known.device},   {"sha256", known.sha256}};
    }
    const nlohmann::json record = {{"format", kVerifiedFormat}, {"files", std::move(files)}};
    if (!WriteFileAtomically(VerifiedRecordFile(), record.dump())) {
        Log::Warning("Package " + name +
                     ": the record of verified files could not be written to \"" +
                     VerifiedRecordFile().string() + "\"; the files are checked again next time");
    }
    verifiedChanged = false;
}

// Stores a digest the caller has just computed, together with the file's present status. An entry
// that is already the same returns early, so the record is not written again for nothing. The key
// is the bare file name, by which CachedFileIsSound looks it up.
void PackageState::RecordVerified(const fs::path& file, const std::string& sha256) {
    std::optional<VerifiedFile> status = StatusOf(file);
    if (!status) return;
    status->sha256 = sha256;
    const std::string fileName = file.filename().string();
    const auto known = verified.find(fileName);
    if (known != verified.end() && known->second.SameFileAs(*status) &&
        known->second.sha256 == sha256) {
        return;
    }
    verified[fileName] = std::move(*status);
    verifiedChanged = true;
}

void PackageState::ForgetVerified(const std::string& fileName) {
    if (verified.erase(fileName) > 0) verifiedChanged = true;
}

// Goes from cheap to costly: the size, the record, then the full hash. A file copied back with the
// same size but new times misses the record and is hashed; if the hash is right, it gets a fresh
// entry and the next check is quick again.
bool PackageState::CachedFileIsSound(const ManifestBundle& bundle, const fs::path& file) {
    const std::optional<VerifiedFile> status = StatusOf(file);
    if (!status || status->size != bundle.size) return false;
    const auto known = verified.find(bundle.file);
    if (known != verified.end() && known->second.SameFileAs(*status) &&
        known->second.sha256 == bundle.sha256) {
        return true;
    }
    const std::optional<FileDigest> digest = DigestFile(file);
    if (!digest || digest->size != bundle.size || digest->sha256 != bundle.sha256) return false;
    RecordVerified(file, digest->sha256);
    return true;
}

// "12\n" gives 12. In "12a" the parse stops before the end, and a number beyond 64 bits is out of
// range, so both give 0 with a warning. An absent record gives 0 quietly, as nothing has been
// installed yet.
std::uint64_t PackageState::InstalledSequence() const {
    const StoredFileRead read = ReadStoredFile(SequenceRecordFile(), kMaxSequenceRecordBytes);
    if (read.status == StoredFileRead::Status::Missing) return 0;
    std::string_view digits = read.bytes;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) {
        digits.remove_suffix(1);
    }
    std::uint64_t sequence = 0;
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) {
        Log::Warning("Package " + name + ": the installed sequence record is unreadable");
        return 0;
    }
    return sequence;
}

bool PackageState::RecordInstalledSequence(std::uint64_t sequence) {
    return WriteFileAtomically(SequenceRecordFile(), std::to_string(sequence) + "\n");
}

// The name inside the bundle has to be the listed one, so a file that holds another bundle is not
// served under this name. The resolver is set before the bundle can be found, as its templates may
// name other assets. The file name is kept for Activate, which drops the bundle when a manifest
// lists another file.
bool PackageState::Adopt(const ManifestBundle& listed, std::shared_ptr<AssetBundle> bundle,
                         std::string& error) {
    if (bundle->name() != listed.name) {
        error =
            "file " + listed.file + " of bundle " + listed.name + " holds bundle " + bundle->name();
        return false;
    }
    bundle->SetResolver(resolver);
    bundles[listed.name] = OpenBundle{std::move(bundle), listed.file};
    return true;
}

// The blocking way to a bundle, used by the resolver. One that is open already is returned
// whatever the phase. The pointer belongs to the bundles map and is good only while its entry
// stays, which Activate and Destroy may end.
AssetBundle* PackageState::OpenBundleNow(const std::string& bundleName, std::string& error) {
    if (const auto it = bundles.find(bundleName); it != bundles.end()) {
        return it->second.bundle.get();
    }
    if (phase != Phase::Ready || !manifest) {
        error = "package " + name + " has no manifest";
        return nullptr;
    }
    const ManifestBundle& bundle =
        manifest->manifest.bundles[manifest->bundleByName.at(bundleName)];
    const std::optional<LocatedFile> located = LocateChecked(bundle, error);
    if (!located) return nullptr;
    std::shared_ptr<AssetBundle> open;
    if (located->decryption != nullptr) {
        const DecryptFileInfo info{bundle.name, located->file.string(), bundle.crc};
        // Only the finished bundle counts here: a service that answers with a request to wait for
        // is treated as having none, and the fallback is asked.
        open = located->decryption->LoadAssetBundle(info).Result;
        if (!open) open = located->decryption->LoadAssetBundleFallback(info).Result;
    } else {
        open = AssetBundle::Open(located->file, bundle.crc, 0, error);
    }
    if (!open) {
        if (error.empty()) error = "bundle " + bundle.name + " could not be opened";
        return nullptr;
    }
    if (!Adopt(bundle, open, error)) return nullptr;
    return open.get();
}

// The phase changes first, so operations started from now on are refused. The list is moved out
// because an abort could lead to Track, which would change it during the loop. Loads and state
// hold each other, and clearing bundleLoads breaks that cycle. The HTTP client goes last, after
// the fetches that use it have been aborted.
void PackageState::Destroy() {
    phase = Phase::Destroyed;
    initialized = false;
    std::vector<std::weak_ptr<AsyncOperationBase>> running = std::move(operations);
    operations.clear();
    for (const auto& weak : running) {
        if (const auto op = weak.lock()) op->Abort("package " + name + " was destroyed");
    }
    for (const auto& [bundleName, load] : bundleLoads) {
        load->Abort("package " + name + " was destroyed");
    }
    bundleLoads.clear();
    bundles.clear();
    manifest.reset();
    http.reset();
}

// ---- Remote fetch
// --------------------------------------------------------------------------------

HttpRequestOptions RequestOptions(int timeoutSeconds) {
    // A timeout of 0 or less leaves the default limits. A positive one also caps the connect
    // limit: with 3 s, a connect limit of 10 s would fall to 3 s.
    HttpRequestOptions options;
    if (timeoutSeconds > 0) {
        options.timeout = std::chrono::seconds(timeoutSeconds);
        options.connectTimeout = std::min(options.connectTimeout, options.timeout);
    }
    return options;
}

RemoteFetch::RemoteFetch(PackageState& package, std::string fileName, std::string query,
                         int timeoutSeconds, std::uint64_t maxBytes)
    : m_package(package),
      m_fileName(std::move(fileName)),
      m_query(std::move(query)),
      m_timeoutSeconds(timeoutSeconds),
      m_maxBytes(maxBytes) {
    // Both addresses are asked for once, and the first request leaves from the constructor. The
    // state is held by reference, so the owner of a fetch has to keep it alive; the operations do
    // so with their shared pointer.
    m_main = m_package.remote->GetRemoteMainURL(m_fileName);
    m_fallback = m_package.remote->GetRemoteFallbackURL(m_fileName);
    Send(m_main);
}

// Each request gets a slot of its own, shared with its callback. The callback captures the slot
// and not the fetch, so an answer that arrives after the fetch has been dropped still has a place
// to land. done is set last, because Poll reads the result once it is true.
void RemoteFetch::Send(const std::string& url) {
    m_slot = std::make_shared<Result>();
    if (!m_package.http) {
        m_slot->done = true;
        m_slot->http.error = HttpError::Cancelled;
        m_slot->http.errorText = "package " + m_package.name + " has no HTTP client";
        return;
    }
    HttpRequestOptions options = RequestOptions(m_timeoutSeconds);
    options.maxBodyBytes = m_maxBytes;
    m_package.http->Get(url + m_query, std::move(options), [slot = m_slot](HttpResult result) {
        slot->http = std::move(result);
        slot->done = true;
    });
}

// True means ended, well or not. If the main address fails with "timed out" and the fallback with
// "not found", the error reads "timed out; fallback: not found". An empty fallback, or one equal
// to the main address, is not tried.
bool RemoteFetch::Poll() {
    if (m_ended) return true;
    if (!m_slot->done) return false;
    if (m_slot->http.Ok()) {
        m_ended = true;
        return true;
    }
    const std::string& failure = m_slot->http.errorText;
    if (m_onFallback || m_fallback.empty() || m_fallback == m_main) {
        // Built once: an ended fetch is polled again while the other fetch of its operation runs.
        m_error = m_error.empty() ? failure : m_error + "; fallback: " + failure;
        m_ended = true;
        return true;
    }
    m_onFallback = true;
    m_error = failure;
    Send(m_fallback);
    return false;
}

}  // namespace detail

// ---- Initialisation
// ------------------------------------------------------------------------------

InitializationOperation::InitializationOperation(std::shared_ptr<PackageState> package)
    : m_package(std::move(package)) {}

namespace {

// The manifest-restore service under kManifestServicesKey, or the error of a parameter that is
// not understood.
std::optional<std::string> ReadServices(const FileSystemParameters& parameters,
                                        std::shared_ptr<IManifestRestoreServices>& restore) {
    // An unknown key is an error, so a mistyped one does not pass unnoticed. Without any
    // parameter, restore keeps the value it came with.
    for (const auto& [key, value] : parameters.parameters) {
        if (key != kManifestServicesKey) return "unknown file system parameter \"" + key + "\"";
        // The pointer form of any_cast gives null instead of throwing. The stored type has to
        // match exactly: a shared_ptr to a class derived from IManifestRestoreServices is refused,
        // so callers convert it before AddParameter.
        if (const auto* service =
                std::any_cast<std::shared_ptr<IManifestRestoreServices>>(&value)) {
            restore = *service;
        } else {
            return "parameter \"" + key +
                   "\" must be a std::shared_ptr<engine::IManifestRestoreServices>";
        }
    }
    return std::nullopt;
}

}  // namespace

// Checks everything before it changes the state's settings: on a refusal, earlier folders,
// services and key stay in force, and the phase goes back to Ready for a package that was
// initialised before, or to Created for a new one.
void InitializationOperation::OnUpdate() {
    PackageState& state = *m_package;
    const FileSystemParameters& builtin = m_parameters.BuiltinFileSystemParameters;
    const FileSystemParameters& cache = m_parameters.CacheFileSystemParameters;
    std::shared_ptr<IManifestRestoreServices> builtinRestore;
    std::shared_ptr<IManifestRestoreServices> cacheRestore;
    std::optional<std::string> refusal;
    if (builtin.kind != FileSystemParameters::Kind::Builtin ||
        cache.kind != FileSystemParameters::Kind::Cache) {
        refusal = "host-play mode takes a built-in and a cache file system";
    } else if (!cache.remoteServices) {
        refusal = "the cache file system needs remote services";
    } else if (!IsPublicKeyText(m_parameters.ManifestPublicKey)) {
        refusal = "the manifest public key must be 64 hexadecimal digits";
    } else if (cache.root.empty() && Application::persistentDataPath().empty()) {
        refusal = "the cache file system has no folder (and the data folder is not set)";
    } else {
        refusal = ReadServices(builtin, builtinRestore);
        if (!refusal) refusal = ReadServices(cache, cacheRestore);
    }
    const fs::path cacheRoot =
        !cache.root.empty() ? cache.root : fs::path(Application::persistentDataPath()) / "Packages";
    const fs::path builtinRoot =
        !builtin.root.empty() ? builtin.root : Resources::folder() / "Packages";
    if (!refusal) {
        std::error_code error;
        fs::create_directories(cacheRoot / state.name / "bundles", error);
        if (!error) fs::create_directories(cacheRoot / state.name / "manifests", error);
        if (error) {
            refusal = "cannot create the cache folder \"" + (cacheRoot / state.name).string() +
                      "\": " + error.message();
        }
    }
    if (refusal) {
        state.phase = state.initialized ? Phase::Ready : Phase::Created;
        Fail("package " + state.name + ": " + *refusal);
        return;
    }
    state.builtinFolder = builtinRoot / state.name;
    state.cacheFolder = cacheRoot / state.name;
    state.remote = cache.remoteServices;
    state.builtinDecryption = builtin.decryptionServices;
    state.cacheDecryption = cache.decryptionServices;
    state.builtinRestore = std::move(builtinRestore);
    state.cacheRestore = std::move(cacheRestore);
    state.publicKey = m_parameters.ManifestPublicKey;
    state.maxPackageVersionBytes = m_parameters.MaxPackageVersionBytes;
    state.maxManifestBytes = m_parameters.MaxManifestBytes;
    state.maxSignatureBytes = m_parameters.MaxSignatureBytes;
    // Read on the first initialisation only: later, the map in memory may be ahead of the file.
    if (!state.initialized) state.LoadVerified();
    if (!state.http) state.http = std::make_unique<HttpClient>(HttpClientSettings{4});
    state.phase = Phase::Ready;
    state.initialized = true;
    Succeed();
}

// ---- Package version
// -----------------------------------------------------------------------------

RequestPackageVersionOperation::RequestPackageVersionOperation(
    std::shared_ptr<PackageState> package, bool appendTime, int timeoutSeconds)
    : m_package(std::move(package)), m_appendTime(appendTime), m_timeoutSeconds(timeoutSeconds) {}

RequestPackageVersionOperation::~RequestPackageVersionOperation() = default;

void RequestPackageVersionOperation::OnStart() {
    if (const auto refusal = m_package->RefuseUnlessReady()) {
        Fail(*refusal);
        return;
    }
    std::string query;
    if (m_appendTime) {
        // The milliseconds make the URL differ from one request to the next, as in
        // "?1700000000000", so a cache on the way that goes by the URL does not answer with an old
        // version.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        query = "?" + std::to_string(now.count());
    }
    m_fetch = std::make_unique<detail::RemoteFetch>(
        *m_package, PackageVersionFileName(m_package->name), std::move(query), m_timeoutSeconds,
        m_package->maxPackageVersionBytes);
}

void RequestPackageVersionOperation::OnUpdate() {
    if (!m_fetch || !m_fetch->Poll()) return;
    if (!m_fetch->ok()) {
        Fail("the package version request failed: " + m_fetch->error());
        return;
    }
    std::string version = TrimmedVersion(m_fetch->TakeBody());
    m_fetch.reset();
    // The version becomes part of file names and addresses, so a body that is something else, such
    // as an HTML error page, has to be refused before it is handed on.
    if (!IsSafeName(version)) {
        Fail("the package version file of " + m_package->name +
             " holds no version (1 to 128 of A-Z, a-z, 0-9, '.', '_', '-')");
        return;
    }
    m_version = std::move(version);
    Succeed();
}

void RequestPackageVersionOperation::OnAbort() {
    m_fetch.reset();
}

// ---- Manifest
// ------------------------------------------------------------------------------------

UpdatePackageManifestOperation::UpdatePackageManifestOperation(
    std::shared_ptr<PackageState> package, std::string version, int timeoutSeconds)
    : m_package(std::move(package)),
      m_version(std::move(version)),
      m_timeoutSeconds(timeoutSeconds) {}

UpdatePackageManifestOperation::~UpdatePackageManifestOperation() = default;

// The order matters: the signature is checked over the restored bytes, not the stored ones, and
// nothing is parsed until it holds. Then package and version have to be the ones asked for, and
// the sequence is compared. Activation comes after all of these, so a false return leaves the
// active manifest as it was.
bool UpdatePackageManifestOperation::Accept(const std::string& stored, const std::string& signature,
                                            std::string& error) {
    PackageState& state = *m_package;
    std::vector<std::uint8_t> plain;
    if (state.cacheRestore) {
        try {
            plain = state.cacheRestore->RestoreManifest(AsBytes(stored));
        } catch (...) {
            error = "the manifest-restore service failed: " +
                    detail::ExceptionText(std::current_exception());
            return false;
        }
    } else {
        plain.assign(stored.begin(), stored.end());
    }
    if (!VerifySignature(state.publicKey, plain, AsBytes(signature), error)) {
        error = "manifest " + ManifestFileName(state.name, m_version) + " is refused: " + error;
        return false;
    }
    std::optional<PackageManifest> manifest = PackageManifest::Parse(plain, error);
    if (!manifest) return false;
    if (manifest->package != state.name || manifest->version != m_version) {
        error = "the manifest is of package " + manifest->package + " version " +
                manifest->version + ", not of " + state.name + " version " + m_version;
        return false;
    }
    // Signed older content is still older: a server that announces it again would roll the
    // package back.
    const std::uint64_t installed = state.InstalledSequence();
    const std::uint64_t sequence = manifest->sequence;
    // With 7 installed, 6 is refused, 7 is accepted without a write, and 8 is accepted and
    // recorded. Equality has to pass, or the cached manifest could not be used again on the next
    // run.
    if (sequence < installed) {
        error = "manifest " + ManifestFileName(state.name, m_version) + " has sequence " +
                std::to_string(sequence) + ", below the sequence " + std::to_string(installed) +
                " this cache has installed";
        return false;
    }
    state.Activate(std::move(*manifest));
    if (sequence > installed && !state.RecordInstalledSequence(sequence)) {
        Log::Warning("Package " + state.name +
                     ": the installed sequence could not be written to \"" +
                     state.SequenceRecordFile().string() + "\"");
    }
    return true;
}

// The cached pair goes first, so a version that is already kept needs no network. It passes the
// same Accept as a download; if it is refused, both files are removed and fetched anew.
void UpdatePackageManifestOperation::OnStart() {
    if (const auto refusal = m_package->RefuseUnlessReady()) {
        Fail(*refusal);
        return;
    }
    if (!IsSafeName(m_version)) {
        Fail("\"" + m_version + "\" is no package version");
        return;
    }
    const std::string manifestName = ManifestFileName(m_package->name, m_version);
    const std::string signatureName = ManifestSignatureFileName(m_package->name, m_version);
    const fs::path folder = m_package->ManifestFolder();
    const std::optional<std::string> stored = ReadFileBytes(folder / manifestName);
    const std::optional<std::string> signature = ReadFileBytes(folder / signatureName);
    if (stored && signature) {
        std::string error;
        if (Accept(*stored, *signature, error)) {
            Succeed();
            return;
        }
        Log::Warning("Package " + m_package->name + ": the cached manifest is dropped: " + error);
        std::error_code ignored;
        fs::remove(folder / manifestName, ignored);
        fs::remove(folder / signatureName, ignored);
    }
    m_manifestFetch = std::make_unique<detail::RemoteFetch>(
        *m_package, manifestName, "", m_timeoutSeconds, m_package->maxManifestBytes);
    m_signatureFetch = std::make_unique<detail::RemoteFetch>(
        *m_package, signatureName, "", m_timeoutSeconds, m_package->maxSignatureBytes);
}

void UpdatePackageManifestOperation::OnUpdate() {
    if (!m_manifestFetch || !m_signatureFetch) return;
    // Both are polled before the results are combined: with a short-circuit, the signature's move
    // to its fallback address would wait for the manifest to end.
    const bool manifestDone = m_manifestFetch->Poll();
    const bool signatureDone = m_signatureFetch->Poll();
    if (!manifestDone || !signatureDone) return;
    for (const auto* fetch : {m_manifestFetch.get(), m_signatureFetch.get()}) {
        if (!fetch->ok()) {
            Fail("the manifest request failed: " + fetch->error());
            return;
        }
    }
    const std::string stored = m_manifestFetch->TakeBody();
    const std::string signature = m_signatureFetch->TakeBody();
    m_manifestFetch.reset();
    m_signatureFetch.reset();
    std::string error;
    if (!Accept(stored, signature, error)) {
        Fail(std::move(error));
        return;
    }
    // Both files are kept as received, because Accept restores the manifest again when OnStart
    // reads it. A failed write is only a warning: the manifest is active already and is downloaded
    // again next time.
    const fs::path folder = m_package->ManifestFolder();
    if (!WriteFileAtomically(folder / ManifestSignatureFileName(m_package->name, m_version),
                             signature) ||
        !WriteFileAtomically(folder / ManifestFileName(m_package->name, m_version), stored)) {
        Log::Warning("Package " + m_package->name + ": the manifest could not be kept in \"" +
                     folder.string() + "\"");
    }
    Succeed();
}

void UpdatePackageManifestOperation::OnAbort() {
    m_manifestFetch.reset();
    m_signatureFetch.reset();
}

// ---- Cache clearing
// ------------------------------------------------------------------------------

ClearCacheFilesOperation::ClearCacheFilesOperation(std::shared_ptr<PackageState> package)
    : m_package(std::move(package)) {}

// Only collects the paths; OnUpdate removes them bit by bit. A manifest is required, as without
// its list there is nothing to tell used files from unused ones.
void ClearCacheFilesOperation::OnStart() {
    if (const auto refusal = m_package->RefuseUnlessReady()) {
        Fail(*refusal);
        return;
    }
    if (!m_package->manifest) {
        Fail("package " + m_package->name + " has no manifest");
        return;
    }
    PackageState& state = *m_package;
    std::set<std::string, std::less<>> listed;
    for (const ManifestBundle& bundle : state.manifest->manifest.bundles)
        listed.insert(bundle.file);
    // While a download runs, the temporary files are its own; otherwise they are left by an
    // earlier run that ended early.
    const bool downloading = state.runningDownloads > 0;
    // Paths are gathered first and removed later, so the folder does not change under its own
    // iterator. A listing error is noted, what was found until then is still removed, and the
    // operation fails at its end.
    const auto doom = [this](const fs::path& folder, const auto& keep) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (!keep(it->path().filename().string())) m_doomed.push_back(it->path());
        }
        if (error) {
            m_errors += (m_errors.empty() ? "" : "; ") + std::string("cannot list \"") +
                        folder.string() + "\": " + error.message();
        }
    };
    // With "a.bundle" listed, "b.bundle" goes. A file with another ending stays while a download
    // runs and goes otherwise, unless it is listed.
    doom(state.BundleFolder(), [&](const std::string& file) {
        return listed.contains(file) || (downloading && !file.ends_with(".bundle"));
    });
    // Manifests of other versions: superseded, and never to be used again.
    const std::string manifest = ManifestFileName(state.name, state.manifest->manifest.version);
    const std::string signature =
        ManifestSignatureFileName(state.name, state.manifest->manifest.version);
    doom(state.ManifestFolder(),
         [&](const std::string& file) { return file == manifest || file == signature; });
    // What interrupted writes of the cache's own records left beside them.
    RemoveStoredFileLeftovers(state.VerifiedRecordFile());
    RemoveStoredFileLeftovers(state.SequenceRecordFile());
    // erase returns the next entry, so the loop steps only when it keeps one. An entry goes before
    // its file does; should that removal fail, the file merely counts as not yet verified.
    for (auto it = state.verified.begin(); it != state.verified.end();) {
        if (listed.contains(it->first)) {
            ++it;
        } else {
            it = state.verified.erase(it);
            state.verifiedChanged = true;
        }
    }
    state.SaveVerified();
}

// At least one path is handled before IsBusy is asked, so the clearing moves on even in busy
// frames. A failure is noted and does not stop the rest. With nothing to remove, the loop and its
// division are skipped.
void ClearCacheFilesOperation::OnUpdate() {
    while (m_next < m_doomed.size()) {
        std::error_code error;
        fs::remove_all(m_doomed[m_next], error);
        if (error) {
            m_errors +=
                (m_errors.empty() ? "" : "; ") + m_doomed[m_next].string() + ": " + error.message();
        } else {
            ++m_removed;
        }
        ++m_next;
        SetProgress(static_cast<float>(m_next) / static_cast<float>(m_doomed.size()));
        if (IsBusy()) return;
    }
    if (m_errors.empty()) {
        Succeed();
    } else {
        Fail("some cached files could not be removed: " + m_errors);
    }
}

// ---- Package
// -------------------------------------------------------------------------------------

AssetPackage::AssetPackage(std::string name)
    : m_state(std::make_shared<PackageState>(std::move(name))) {
    // Set in the body, since the resolver needs a weak pointer to the state, which has to exist
    // first.
    m_state->resolver = std::make_shared<PackageResolver>(m_state);
}

AssetPackage::~AssetPackage() {
    // Operations and handles may still hold the state, so letting go of it would not end them;
    // Destroy aborts those that are running.
    if (m_state->phase != Phase::Destroyed) m_state->Destroy();
}

const std::string& AssetPackage::PackageName() const {
    return m_state->name;
}

bool AssetPackage::IsInitialized() const {
    // False while a package is initialised a second time, although its initialized flag stays set.
    return m_state->initialized && m_state->phase == Phase::Ready;
}

bool AssetPackage::IsDestroyed() const {
    return m_state->phase == Phase::Destroyed;
}

std::string AssetPackage::GetPackageVersion() const {
    return m_state->manifest ? m_state->manifest->manifest.version : std::string();
}

// A package that is Ready may be initialised again. A refused call still returns an operation, one
// that has failed already, so callers check the outcome in one way.
std::shared_ptr<InitializationOperation> AssetPackage::InitializeAsync(
    HostPlayModeParameters parameters) {
    auto operation = Started<InitializationOperation>(m_state);
    operation->m_parameters = std::move(parameters);
    if (m_state->phase == Phase::Destroyed || m_state->phase == Phase::Initializing) {
        operation->Fail("package " + m_state->name +
                        (m_state->phase == Phase::Destroyed ? " has been destroyed"
                                                            : " is being initialised already"));
        return operation;
    }
    // The phase is set before the start, because an update that runs within StartOperation sets
    // the final phase, and setting it later would overwrite that. The check after the start puts
    // the old phase back if the operation ended without changing it.
    const Phase before = m_state->phase;
    m_state->phase = Phase::Initializing;
    operation->StartOperation();
    if (operation->IsDone() && m_state->phase == Phase::Initializing) m_state->phase = before;
    return operation;
}

std::shared_ptr<RequestPackageVersionOperation> AssetPackage::RequestPackageVersionAsync(
    bool appendTimeTicks, int timeoutSeconds) {
    auto operation =
        Started<RequestPackageVersionOperation>(m_state, appendTimeTicks, timeoutSeconds);
    operation->StartOperation();
    return operation;
}

std::shared_ptr<UpdatePackageManifestOperation> AssetPackage::UpdatePackageManifestAsync(
    std::string packageVersion, int timeoutSeconds) {
    auto operation =
        Started<UpdatePackageManifestOperation>(m_state, std::move(packageVersion), timeoutSeconds);
    operation->StartOperation();
    return operation;
}

std::shared_ptr<ClearCacheFilesOperation> AssetPackage::ClearUnusedCacheFilesAsync() {
    auto operation = Started<ClearCacheFilesOperation>(m_state);
    operation->StartOperation();
    return operation;
}

std::shared_ptr<DestroyOperation> AssetPackage::DestroyAsync() {
    // Not made through Started: a tracked operation would be aborted by the Destroy below. The
    // package is already torn down when this one starts.
    auto operation = std::make_shared<DestroyOperation>();
    if (m_state->phase != Phase::Destroyed) m_state->Destroy();
    operation->StartOperation();
    return operation;
}

}  // namespace engine
