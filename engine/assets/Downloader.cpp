// The batch downloader: parallel transfers into temporary files, each checked against the
// manifest's size and SHA-256 (hashed as its bytes arrived) before it is renamed into the cache.

#include <algorithm>
#include <system_error>

#include "engine/assets/AssetPackage.h"
#include "engine/assets/detail/PackageState.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

// Runs one batch of downloads as an operation that is polled from its updates. Submit hands an
// item to the HTTP client with two callbacks that only record: one stores the byte count, the
// other stores the result and queues the item's index in `m_arrived`. OnUpdate drains that queue
// through Settle, which renames a good file into the cache, submits a failed one again or ends the
// operation. Release undoes the start and is reached from success, failure, abort and the
// destructor, so it must stand being called repeatedly. CreateResourceDownloader builds the items
// from the manifest's bundles.
struct ResourceDownloaderOperation::Transfers {
    explicit Transfers(std::size_t parallel) : client(HttpClientSettings{parallel}) {}
    HttpClient client;
};

ResourceDownloaderOperation::ResourceDownloaderOperation(
    std::shared_ptr<detail::PackageState> package, std::vector<Item> items,
    int downloadingMaxNumber, int failedTryAgain, DownloadStallLimits stall)
    : m_package(std::move(package)),
      m_items(std::move(items)),
      m_maxParallel(std::max(1, downloadingMaxNumber)),
      m_retries(std::max(0, failedTryAgain)),
      m_stall(stall) {
    // PackageManifest::Parse caps a size at 2^40, so for sizes it has read the cast to a signed
    // number keeps the value.
    for (const Item& item : m_items) m_totalBytes += static_cast<std::int64_t>(item.bundle.size);
}

ResourceDownloaderOperation::~ResourceDownloaderOperation() {
    Release();
}

// Finished items count through `m_doneBytes`, the others through what has arrived: one bundle of
// 100 bytes done and 40 of 200 received give 140. The sum can fall, because a retry sets
// `received` back to 0.
std::int64_t ResourceDownloaderOperation::CurrentDownloadBytes() const {
    std::int64_t bytes = m_doneBytes;
    for (const Item& item : m_items) {
        if (!item.done) bytes += static_cast<std::int64_t>(item.received);
    }
    return bytes;
}

void ResourceDownloaderOperation::BeginDownload() {
    // A second call, or a call after the operation has ended, does nothing.
    if (Status() != EOperationStatus::None) return;
    StartOperation();
}

void ResourceDownloaderOperation::OnStart() {
    if (const auto refusal = m_package->RefuseUnlessReady()) {
        Fail(*refusal);
        return;
    }
    if (m_items.empty()) return;  // succeeds in its first update, with one progress report
    ++m_package->runningDownloads;
    // Remembers that this operation is in the package's count, so that Release lowers the count
    // once however often it runs.
    m_counted = true;
    m_transfers = std::make_unique<Transfers>(static_cast<std::size_t>(m_maxParallel));
    for (std::size_t i = 0; i < m_items.size(); ++i) Submit(i);
}

// `attempts` holds the failures so far: 0 takes the main address, 1 the fallback, 2 the main one
// again. With an empty fallback address every attempt goes to the main one.
void ResourceDownloaderOperation::Submit(std::size_t index) {
    Item& item = m_items[index];
    std::error_code ignored;
    // Clears what an earlier run or attempt left under this name. A missing file is no error here.
    fs::remove_all(item.temporary, ignored);
    item.received = 0;
    item.result.reset();
    // Main and fallback address in turn.
    const bool useFallback = item.attempts % 2 == 1 && !item.fallbackUrl.empty();
    // No cap on the whole transfer: a slow link may take as long as its bytes keep coming.
    HttpRequestOptions options;
    options.stallTimeout = std::chrono::seconds(std::max(0, m_stall.stallSeconds));
    options.lowSpeedBytesPerSecond = m_stall.lowSpeedBytesPerSecond;
    options.expectedSize = item.bundle.size;
    options.sha256 = true;
    // The callbacks keep a bare `this` and an index. That holds because the destructor's Release
    // destroys the client before the members go, and because `m_items` keeps its size after
    // construction.
    options.onProgress = [this, index](std::uint64_t received, std::optional<std::uint64_t>) {
        m_items[index].received = received;
    };
    m_transfers->client.Download(useFallback ? item.fallbackUrl : item.mainUrl, item.temporary,
                                 std::move(options), [this, index](HttpResult result) {
                                     // Only recorded here, not settled: Settle may call Release,
                                     // which would destroy the client from inside its own
                                     // callback. The result is stored before the index is queued,
                                     // since Settle reads it without a test.
                                     m_items[index].result = std::move(result);
                                     m_arrived.push_back(index);
                                 });
}

void ResourceDownloaderOperation::OnUpdate() {
    std::size_t settled = 0;
    while (settled < m_arrived.size()) {
        // False means the operation has failed and Release has emptied `m_arrived`. Going on would
        // erase `settled` entries from an empty list.
        if (!Settle(m_arrived[settled++])) return;
        // Tested after a Settle, so an update with arrivals settles at least one; the rest stay
        // queued for the next update.
        if (IsBusy()) break;
    }
    m_arrived.erase(m_arrived.begin(), m_arrived.begin() + static_cast<std::ptrdiff_t>(settled));
    ReportProgress();
    if (m_doneCount == TotalDownloadCount()) {
        Release();
        Succeed();
    }
}

// Returns false only when the item has failed for good and the operation with it; a success and a
// retry both return true.
bool ResourceDownloaderOperation::Settle(std::size_t index) {
    Item& item = m_items[index];
    const HttpResult result = std::move(*item.result);
    item.result.reset();
    std::string failure;
    if (!result.Ok()) {
        failure = result.errorText;
    } else {
        // The client checked the size and hashed the bytes it wrote.
        std::error_code error;
        // The order matters: the rename sits in the last condition, so it runs only once size and
        // hash both match, and a file that fails either check gets no cache name here.
        if (result.bytes != item.bundle.size) {
            failure = "the downloaded file has " + std::to_string(result.bytes) +
                      " bytes, the manifest lists " + std::to_string(item.bundle.size);
        } else if (result.sha256 != item.bundle.sha256) {
            failure = "the downloaded file's SHA-256 is " + result.sha256 +
                      ", the manifest lists " + item.bundle.sha256;
        } else if (fs::rename(item.temporary, item.final, error); error) {
            failure = "cannot move the file into the cache: " + error.message();
        }
    }
    if (failure.empty()) {
        m_package->RecordVerified(item.final, item.bundle.sha256);
        item.done = true;
        // The item's bytes move from `received` to `m_doneBytes`, so they are counted once.
        item.received = 0;
        ++m_doneCount;
        m_doneBytes += static_cast<std::int64_t>(item.bundle.size);
        return true;
    }
    std::error_code ignored;
    fs::remove(item.temporary, ignored);
    ++item.attempts;
    // With `m_retries` at 2, failures 1 and 2 submit the item again and failure 3 ends the
    // operation, which makes three transfers in all.
    if (item.attempts <= m_retries) {
        Log::Warning("Package " + m_package->name + ": download of " + item.bundle.file +
                     " failed (" + failure + "); trying again (" + std::to_string(item.attempts) +
                     " of " + std::to_string(m_retries) + ")");
        Submit(index);
        return true;
    }
    // The file error stays the operation's error even when the callback destroys the package.
    m_failure = item.bundle.file + ": " + failure;
    // Done before the callback, so that it finds the other transfers stopped and this operation
    // out of the package's count.
    Release();
    // The callback may drop the last outside reference to this operation; `self` keeps it alive
    // until Fail has run.
    const std::shared_ptr<AsyncOperationBase> self = shared_from_this();
    if (m_onError) {
        try {
            m_onError(DownloadErrorData{m_package->name, item.bundle.file, failure});
        } catch (...) {
            Log::Error("Download error callback failed: " +
                       detail::ExceptionText(std::current_exception()));
        }
    }
    Fail(m_failure);
    return false;
}

void ResourceDownloaderOperation::ReportProgress() {
    const std::pair<int, std::int64_t> now{m_doneCount, CurrentDownloadBytes()};
    // An update that brought no new bytes or files calls nobody.
    if (now == m_reported || (now.first == 0 && now.second == 0)) return;
    m_reported = now;
    DownloadUpdateData data;
    data.PackageName = m_package->name;
    data.TotalDownloadCount = TotalDownloadCount();
    data.CurrentDownloadCount = now.first;
    data.TotalDownloadBytes = m_totalBytes;
    data.CurrentDownloadBytes = now.second;
    // 50 of 200 bytes give 0.25. The division is done in double because a float cannot hold large
    // byte counts exactly, and a total of 0 is kept away from it.
    data.Progress = m_totalBytes > 0 ? static_cast<float>(static_cast<double>(now.second) /
                                                          static_cast<double>(m_totalBytes))
                                     : 1.0f;
    SetProgress(data.Progress);
    if (!m_onUpdate) return;
    try {
        m_onUpdate(data);
    } catch (...) {
        // A throwing callback is logged and the download goes on.
        Log::Error("Download progress callback failed: " +
                   detail::ExceptionText(std::current_exception()));
    }
}

void ResourceDownloaderOperation::OnAbort() {
    // `m_failure` is set only once Settle has given up, so an ordinary abort skips this.
    if (!m_failure.empty()) Fail(m_failure);
    Release();
}

void ResourceDownloaderOperation::Release() {
    // The client aborts its transfers and removes their partial files; what arrived but was not
    // checked is removed here. Files already in the cache stay: they were checked.
    m_transfers.reset();
    for (Item& item : m_items) {
        if (item.done) continue;
        std::error_code ignored;
        fs::remove(item.temporary, ignored);
        item.received = 0;
    }
    m_arrived.clear();
    if (m_counted) {
        --m_package->runningDownloads;
        m_counted = false;
        // Keeps the records Settle made, also after a failure or an abort, so the files finished
        // by then stay known as verified.
        m_package->SaveVerified();
    }
}

// Refusals also come back as an operation, already failed and without items, so the caller handles
// them like any other failure. Otherwise the downloader is returned unstarted and waits for
// BeginDownload.
std::shared_ptr<ResourceDownloaderOperation> AssetPackage::CreateResourceDownloader(
    int downloadingMaxNumber, int failedTryAgain, DownloadStallLimits stall) {
    std::vector<ResourceDownloaderOperation::Item> items;
    std::optional<std::string> refusal = m_state->RefuseUnlessReady();
    if (!refusal && !m_state->manifest) refusal = "package " + m_state->name + " has no manifest";
    if (refusal) {
        auto failed = std::make_shared<ResourceDownloaderOperation>(
            m_state, std::move(items), downloadingMaxNumber, failedTryAgain, stall);
        Log::Error("CreateResourceDownloader: " + *refusal);
        failed->Fail(*refusal);
        return failed;
    }
    for (const ManifestBundle& bundle : m_state->manifest->manifest.bundles) {
        if (m_state->PresentForDownload(bundle)) continue;
        ResourceDownloaderOperation::Item item;
        item.bundle = bundle;
        item.mainUrl = m_state->remote->GetRemoteMainURL(bundle.file);
        item.fallbackUrl = m_state->remote->GetRemoteFallbackURL(bundle.file);
        item.final = m_state->BundleFolder() / bundle.file;
        // In the same folder as the final name, so that the rename need not cross file systems.
        // "a.bundle" is fetched as "a.bundle.download".
        item.temporary = m_state->BundleFolder() / (bundle.file + ".download");
        items.push_back(std::move(item));
    }
    m_state->SaveVerified();
    auto downloader = std::make_shared<ResourceDownloaderOperation>(
        m_state, std::move(items), downloadingMaxNumber, failedTryAgain, stall);
    m_state->Track(downloader);
    return downloader;
}

}  // namespace engine
