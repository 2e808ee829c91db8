// Packages against the update server on loopback, with packages built by stg-pack: patching a
// fresh and a full cache, a new version, every kind of fault, interruptions, corrupt cache files.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Digest.h"
#include "engine/assets/Signature.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/templates/TextAsset.h"
#include "tests/engine/assets/AssetsTestSupport.h"

namespace {

using assets_test::AssetsTest;
using assets_test::DownloadRun;
using assets_test::RandomBytes;
using assets_test::TestRemote;
using assets_test::WriteFile;
using engine::EOperationStatus;
using stg::ServerFault;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The sample's first template refers to a sprite of another bundle through this field.
class LogoHolder : public engine::Component {
public:
    // The name is the key under which the template's data gives the reference, so the two have to
    // agree for the sprite to arrive.
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("logo", logo); }
    engine::Ref<engine::Sprite> logo;
};
// The registered name is what lets template data ask for this component. The first test then finds
// it on the instance.
STG_REGISTER_TYPE(LogoHolder, engine::Component, "assetstest.LogoHolder");

// The two prefabs lie in the bundle "entry" and the module in "dlls". The tests rely on that when
// they damage one bundle and then load one of these paths. The space in the second path has loads
// go through a name that contains one.
constexpr const char* kCorvid = "Assets/GameMain/Entry/Corvid.prefab";
constexpr const char* kStageCraft = "Assets/GameMain/Entry/Stage Craft.prefab";
constexpr const char* kModule = "Assets/GameMain/HotfixDlls/Module.dll.bytes";

// The reference points into the given result, so it is good only while that result lives. The name
// has to be one the package contains.
const stg::PackedBundle& BundleNamed(const stg::PackResult& packed, const std::string& name) {
    const auto it = std::find_if(packed.bundles.begin(), packed.bundles.end(),
                                 [&name](const stg::PackedBundle& b) { return b.name == name; });
    EXPECT_NE(it, packed.bundles.end()) << name;
    return *it;
}

// Sorted because the tests compare the whole list with the cache's files, while the result keeps
// the order of the description.
std::vector<std::string> FilesOf(const stg::PackResult& packed) {
    std::vector<std::string> files;
    for (const auto& bundle : packed.bundles) files.push_back(bundle.file);
    std::sort(files.begin(), files.end());
    return files;
}

// An empty part is found in any text. The cases below that expect success leave their error part
// empty and rely on this.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(AssetsTest, AFreshCacheDownloadsEveryBundleAndASecondRunDownloadsNothing) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    // After this the package has its manifest but no bundle has been fetched: the download that
    // follows still counts all three.
    auto package = Patched("57");
    EXPECT_EQ(package->GetPackageVersion(), "1");

    const DownloadRun run = Download(*package);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, EOperationStatus::Succeed) << run.error;
    EXPECT_EQ(run.total, 3);
    EXPECT_TRUE(run.errors.empty());
    ASSERT_FALSE(run.updates.empty());
    std::int64_t totalBytes = 0;
    for (const auto& bundle : packed.bundles) totalBytes += static_cast<std::int64_t>(bundle.size);
    // Begins at 1 because each report is compared with the one before it. Neither the bytes nor
    // the number of finished files may drop between two reports, or a progress bar would run
    // backwards.
    for (std::size_t i = 1; i < run.updates.size(); ++i) {
        EXPECT_GE(run.updates[i].CurrentDownloadBytes, run.updates[i - 1].CurrentDownloadBytes);
        EXPECT_GE(run.updates[i].CurrentDownloadCount, run.updates[i - 1].CurrentDownloadCount);
    }
    EXPECT_EQ(run.updates.back().TotalDownloadCount, 3);
    EXPECT_EQ(run.updates.back().CurrentDownloadCount, 3);
    EXPECT_EQ(run.updates.back().TotalDownloadBytes, totalBytes);
    EXPECT_EQ(run.updates.back().CurrentDownloadBytes, totalBytes);
    EXPECT_EQ(CachedFiles(), FilesOf(packed));
    ExpectSoundCache(packed);

    auto corvid = Load(*package, kCorvid, *engine::TypeInfo::Of<engine::TemplateAsset>());
    ASSERT_EQ(corvid->Status(), EOperationStatus::Succeed) << corvid->LastError();
    auto* form = corvid->GetAssetObject<engine::TemplateAsset>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->rootName(), "Corvid");
    // Opened past the head, with the manifest's CRC, from the cache.
    ASSERT_FALSE(decryption->opened.empty());
    // The template lies in this bundle, so its file has to be the first one opened, and from the
    // cache folder instead of any built-in place.
    const stg::PackedBundle& entry = BundleNamed(packed, "entry");
    EXPECT_EQ(decryption->opened.front().FileLoadPath,
              (cacheRoot / kPackage / "bundles" / entry.file).string());
    EXPECT_NE(decryption->opened.front().FileLoadCRC, 0U);
    // The template's sprite reference reaches the other bundle.
    engine::SceneObject* instance = engine::Instantiate(*form);
    ASSERT_NE(instance, nullptr);
    auto* holder = instance->GetComponent<LogoHolder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->logo.Get(), nullptr);
    EXPECT_EQ(holder->logo->size().x, 64.0f);

    // The next run of the program finds everything in the cache.
    Restart();
    // Read after the restart and before the package is patched, so the difference below counts
    // just the requests of this second run.
    const std::uint64_t requestsBefore = server->RequestsReceived();
    package = Patched("57");
    // The comparison of manifest and cache happens when the downloader is created, so its totals
    // can be read without starting it.
    auto downloader = package->CreateResourceDownloader(1000, 3);
    EXPECT_EQ(downloader->TotalDownloadCount(), 0);
    EXPECT_EQ(downloader->TotalDownloadBytes(), 0);
    // The version request goes out; the manifest is the cached one.
    EXPECT_EQ(server->RequestsReceived() - requestsBefore, 1U);
    auto module = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
    ASSERT_EQ(module->Status(), EOperationStatus::Succeed) << module->LastError();
    // The second argument is the seed, equal to the revision of the sample source. The expected
    // module can be computed again instead of being kept.
    EXPECT_EQ(module->GetAssetObject<engine::TextAsset>()->bytes(), RandomBytes(20000, 1));
}

TEST_F(AssetsTest, ANewVersionDownloadsOnlyTheChangedBundleAndClearingRemovesTheUnlisted) {
    WriteSampleSource(1, true);
    const stg::PackResult first = Pack("1", "57");
    auto package = Patched("57");
    ASSERT_EQ(Download(*package).status, EOperationStatus::Succeed);
    // Held until the end of the test, so the old module's bundle is still open when the new
    // version arrives.
    auto before = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
    ASSERT_EQ(before->Status(), EOperationStatus::Succeed) << before->LastError();

    // Version 2: the module changes and the art bundle goes.
    WriteSampleSource(2, false);
    const stg::PackResult second = Pack("2", "58");
    // Unchanged content keeps its file name, which is why the cached file serves version 2 as well
    // and a single bundle has to be fetched.
    EXPECT_EQ(BundleNamed(first, "entry").file, BundleNamed(second, "entry").file);
    package = Patched("58");
    EXPECT_EQ(package->GetPackageVersion(), "2");
    const DownloadRun run = Download(*package);
    ASSERT_EQ(run.status, EOperationStatus::Succeed) << run.error;
    EXPECT_EQ(run.total, 1);
    ASSERT_FALSE(run.updates.empty());
    EXPECT_EQ(run.updates.back().CurrentDownloadBytes,
              static_cast<std::int64_t>(BundleNamed(second, "dlls").size));
    // Three files of version 1 and the new module bundle. Patching removes nothing by itself; the
    // old files stay until they are cleared.
    EXPECT_EQ(CachedFiles().size(), 4U);

    // Temporary files an earlier run left behind.
    const fs::path folder = cacheRoot / kPackage;
    // Two of these lie in the bundle and manifest folders, the other two beside the cache's own
    // records. The first looks like a cut-off download of a bundle no manifest lists.
    const std::vector<fs::path> stale = {folder / "bundles" / "other_0123.bundle.download",
                                         folder / "manifests" / "DefaultPackage_2.manifest.tmp",
                                         folder / "verified.json.tmp",
                                         folder / "installed-sequence.tmp"};
    for (const fs::path& file : stale) WriteFile(file, "left behind");

    auto clear = package->ClearUnusedCacheFilesAsync();
    ASSERT_TRUE(Await(clear));
    EXPECT_EQ(clear->Status(), EOperationStatus::Succeed) << clear->Error();
    // Two bundles of version 1, its manifest and signature, and the two temporary files there.
    EXPECT_EQ(clear->RemovedCount(), 6);
    EXPECT_EQ(CachedFiles(), FilesOf(second));
    ExpectSoundCache(second);
    std::vector<std::string> manifests;
    for (const auto& entry : fs::directory_iterator(folder / "manifests")) {
        manifests.push_back(entry.path().filename().string());
    }
    std::sort(manifests.begin(), manifests.end());
    EXPECT_EQ(manifests, (std::vector<std::string>{"DefaultPackage_2.manifest",
                                                   "DefaultPackage_2.manifest.sig"}));
    // All four have to be gone, although the count of 6 takes in only the two from the bundle and
    // manifest folders.
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    // The two records have to outlive the clearing. Without the installed sequence, the cache
    // would forget which manifests are too old to accept; without the verified list, the files
    // would have to be checked anew.
    EXPECT_TRUE(fs::exists(folder / "verified.json"));
    EXPECT_TRUE(fs::exists(folder / "installed-sequence"));

    // The open bundle of the old version is not served for the new one.
    auto after = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
    ASSERT_EQ(after->Status(), EOperationStatus::Succeed) << after->LastError();
    EXPECT_EQ(after->GetAssetObject<engine::TextAsset>()->bytes(), RandomBytes(20000, 2));
}

TEST_F(AssetsTest, EachFaultFailsWithAClearTextAndLeavesNoCorruptFile) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    const std::string folder = "/Android/57/";
    const std::string dlls = BundleNamed(packed, "dlls").file;
    const std::string manifest = "DefaultPackage_1.manifest";
    // A real key pair that the client does not know, so a signature made with it is well formed
    // and yet has to be refused.
    const std::optional<engine::SigningKeyPair> stranger = engine::GenerateSigningKeyPair();
    ASSERT_TRUE(stranger.has_value());

    // The step that has to fail. The steps before it must succeed, so a fault noticed too early or
    // too late fails the test too.
    enum class Stage { Version, Manifest, Download };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        Stage stage;
        std::string errorPart;
    };
    // Every case spoils one answer of the server. A bundle cut in half is noticed by its length,
    // whereas flipped bytes keep the length and are found only by the digest. For the manifest it
    // is the signature that has to notice the change.
    const Case cases[] = {
        {"server error on a bundle",
         [&] { server->AddFault(ServerFault::Status(folder + dlls, 500)); }, Stage::Download,
         "HTTP status 500"},
        {"truncated bundle", [&] { server->AddFault(ServerFault::TruncateHalf(folder + dlls)); },
         Stage::Download, "short body"},
        {"flipped bundle bytes", [&] { server->AddFault(ServerFault::FlipBytes(folder + dlls)); },
         Stage::Download, "SHA-256"},
        {"server error on the version file",
         [&] { server->AddFault(ServerFault::Status(folder + "DefaultPackage.version", 503)); },
         Stage::Version, "HTTP status 503"},
        {"flipped manifest bytes",
         [&] { server->AddFault(ServerFault::FlipBytes(folder + manifest)); }, Stage::Manifest,
         "signature does not match"},
        {"manifest signed by another key",
         [&] {
             // Despite the name this is the manifest as served, still scrambled. It is restored
             // before signing because the signature covers the restored bytes; that way the key is
             // the one thing wrong in this case.
             const std::string plain = *engine::ReadFileBytes(served / "Android/57" / manifest);
             const std::vector<std::uint8_t> restored =
                 manifestHook->RestoreManifest(engine::AsBytes(plain));
             std::string error;
             WriteFile(served / "Android/57" / (manifest + ".sig"),
                       *engine::SignMessage(stranger->privatePem, restored, error));
         },
         Stage::Manifest, "signature does not match"},
        {"truncated signature",
         [&] { server->AddFault(ServerFault::Truncate(folder + manifest + ".sig", 10)); },
         Stage::Manifest, "short body"},
    };
    // One case overwrites the served signature on disk. Clearing the server's faults does not undo
    // that, so the good one is kept here and written back after every case.
    const std::string goodSignature =
        *engine::ReadFileBytes(served / "Android/57" / (manifest + ".sig"));
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache of its own for each case. A manifest kept by an earlier case would be used
        // instead of the served one, and the faults on the manifest would never be met.
        cacheRoot = base / ("cache-" + std::to_string(index++));
        Restart();
        c.spoil();
        auto package = NewPackage();
        // The steps are taken one by one here, because each case has to see which of them fails
        // and with what text.
        auto init = package->InitializeAsync(Parameters("57"));
        ASSERT_TRUE(Await(init));
        auto version = package->RequestPackageVersionAsync(true, 60);
        ASSERT_TRUE(Await(version));
        std::string error;
        if (c.stage == Stage::Version) {
            EXPECT_EQ(version->Status(), EOperationStatus::Failed);
            error = version->Error();
        } else {
            ASSERT_EQ(version->Status(), EOperationStatus::Succeed) << version->Error();
            auto update = package->UpdatePackageManifestAsync(version->PackageVersion(), 60);
            ASSERT_TRUE(Await(update));
            if (c.stage == Stage::Manifest) {
                EXPECT_EQ(update->Status(), EOperationStatus::Failed);
                // After a refused manifest the package has no version, and a downloader made from
                // it has failed. One that succeeded with nothing to fetch would look just like a
                // complete cache.
                EXPECT_EQ(package->GetPackageVersion(), "");
                EXPECT_EQ(package->CreateResourceDownloader(10, 1)->Status(),
                          EOperationStatus::Failed);
                error = update->Error();
            } else {
                ASSERT_EQ(update->Status(), EOperationStatus::Succeed) << update->Error();
                // One further attempt is allowed and meets the same fault. The listener still
                // hears of the file once, after the last attempt, and not once per attempt.
                const DownloadRun run = Download(*package, 1);
                EXPECT_EQ(run.status, EOperationStatus::Failed);
                ASSERT_EQ(run.errors.size(), 1U);
                EXPECT_EQ(run.errors[0].FileName, dlls);
                EXPECT_EQ(run.errors[0].PackageName, kPackage);
                EXPECT_TRUE(Contains(run.errors[0].ErrorInfo, c.errorPart))
                    << run.errors[0].ErrorInfo;
                error = run.error;
            }
        }
        EXPECT_TRUE(Contains(error, c.errorPart)) << error;
        ExpectSoundCache(packed);
        // The file must not be there at all, under its final name, whichever step failed.
        for (const std::string& file : CachedFiles()) EXPECT_NE(file, dlls);
        server->ClearFaults();
        WriteFile(served / "Android/57" / (manifest + ".sig"), goodSignature);
    }
}

TEST_F(AssetsTest, AFailedFileIsTriedAgainAtTheFallbackAddress) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    // The pattern takes in every path below "/broken/", so the main host of this test fails for
    // all files while the same server answers properly as the fallback.
    server->AddFault(ServerFault::Status("/broken/*", 500));
    struct Case {
        int retries;
        EOperationStatus status;
        std::size_t errors;
    };
    // Without a further attempt only the main host is asked, and the file is reported as failed.
    // With one, the second attempt goes to the fallback address, and the failure before it is not
    // reported at all.
    const Case cases[] = {{0, EOperationStatus::Failed, 1}, {1, EOperationStatus::Succeed, 0}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries);
        cacheRoot = base / ("cache-" + std::to_string(index++));
        Restart();
        auto package = NewPackage();
        // The main host always fails; the version and the manifest come from the fallback too.
        auto remote =
            std::make_shared<TestRemote>(server->BaseUrl() + "/broken/Android/57", Host("57"));
        auto init = package->InitializeAsync(Parameters(remote));
        ASSERT_TRUE(Await(init));
        auto version = package->RequestPackageVersionAsync(false, 60);
        ASSERT_TRUE(Await(version));
        ASSERT_EQ(version->PackageVersion(), "1") << version->Error();
        auto update = package->UpdatePackageManifestAsync("1", 60);
        ASSERT_TRUE(Await(update));
        ASSERT_EQ(update->Status(), EOperationStatus::Succeed) << update->Error();
        // The retry count touches only the bundles. The version and the manifest have already come
        // through in both cases, so they change hosts without it.
        const DownloadRun run = Download(*package, c.retries);
        EXPECT_EQ(run.status, c.status) << run.error;
        EXPECT_EQ(run.errors.size(), c.errors);
        // Holds for the failed run as well: whatever did reach the cache has to be whole.
        ExpectSoundCache(packed);
    }
}

TEST_F(AssetsTest, AnInterruptedDownloadLeavesNoPartialFileAndIsRedoneFromScratch) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    const std::string dlls = BundleNamed(packed, "dlls").file;

    // Cut off half-way on every attempt: it fails for good, and nothing of it stays.
    server->AddFault(ServerFault::TruncateHalf("/Android/57/" + dlls));
    auto package = Patched("57");
    // Three attempts in all, each cut at the same point, so retrying cannot help.
    DownloadRun run = Download(*package, 2);
    EXPECT_EQ(run.status, EOperationStatus::Failed);
    ExpectSoundCache(packed);
    // The two other bundles. One file that fails for good does not take the finished ones with it.
    EXPECT_EQ(CachedFiles().size(), 2U);

    // The program ends while transfers are under way.
    server->SetFaults({ServerFault::Delay("/Android/57/" + dlls, 30s)});
    auto downloader = package->CreateResourceDownloader(1000, 3);
    EXPECT_EQ(downloader->TotalDownloadCount(), 1);
    downloader->BeginDownload();
    // Frames have to run for the transfer to begin. Without waiting for the server to see the
    // request, the restart could come before there was anything to interrupt.
    ASSERT_TRUE(StepUntil([&] { return server->RequestsInFlight() > 0; }));
    Restart();
    // The test's own pointer keeps the downloader alive past the restart, and it has to show an
    // end state, not one that runs forever.
    EXPECT_EQ(downloader->Status(), EOperationStatus::Failed);
    ExpectSoundCache(packed);
    EXPECT_EQ(CachedFiles().size(), 2U);

    // The next run fetches the file from scratch.
    server->ClearFaults();
    package = Patched("57");
    // A single file is left to fetch; the two that were complete before the interruption are taken
    // as they are.
    run = Download(*package);
    ASSERT_EQ(run.status, EOperationStatus::Succeed) << run.error;
    EXPECT_EQ(run.total, 1);
    EXPECT_EQ(CachedFiles(), FilesOf(packed));
    ExpectSoundCache(packed);
    auto module = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
    EXPECT_EQ(module->Status(), EOperationStatus::Succeed) << module->LastError();
}

TEST_F(AssetsTest, ACachedFileCorruptedOnDiskFailsItsLoad) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    const fs::path file = cacheRoot / kPackage / "bundles" / BundleNamed(packed, "dlls").file;
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        std::string errorPart;
    };
    // The first two changes keep the size, so only the digest can find them. The head is covered
    // too: its fourth byte turns from 'H' (0x48) into 'I' (0x49), a place the CRC does not reach.
    // A file one byte short has the wrong size and is treated as if it were not there, hence the
    // different text.
    const Case cases[] = {
        {"a flipped byte", [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x10; },
         "fails its size and SHA-256 check"},
        {"a flipped byte in the head", [](std::string& bytes) { bytes[3] ^= 0x01; },
         "fails its size and SHA-256 check"},
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 1); },
         "neither in the cache nor built in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one cache. Each begins by completing it again, so the damage below is
        // the only one present.
        Restart();
        auto package = Patched("57");
        ASSERT_EQ(Download(*package).status, EOperationStatus::Succeed);
        std::string bytes = *engine::ReadFileBytes(file);
        c.spoil(bytes);
        WriteFile(file, bytes);

        // The damage is done after the download and before a new run, so the check made while
        // downloading cannot vouch for the file any more.
        Restart();
        // Emptied so that the list shows what this run opens and nothing from the run before.
        decryption->opened.clear();
        package = Patched("57");
        auto module = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
        EXPECT_EQ(module->Status(), EOperationStatus::Failed);
        EXPECT_EQ(module->AssetObject(), nullptr);
        EXPECT_TRUE(Contains(module->LastError(), c.errorPart)) << module->LastError();
        // Never loaded from the bad file, and fetched again by the next downloader.
        EXPECT_TRUE(decryption->opened.empty());
        // The file that failed its load must count as missing now, and it must be the only one.
        const DownloadRun run = Download(*package);
        EXPECT_EQ(run.total, 1);
        ExpectSoundCache(packed);
        module = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
        EXPECT_EQ(module->Status(), EOperationStatus::Succeed) << module->LastError();
    }
}

// The downloader looks at what the cache holds, not only at its sizes: a file damaged without
// changing its size, or something that is not a file where a bundle belongs, is cleared away and
// fetched in the same run, instead of failing the launch that loads it.
TEST_F(AssetsTest, ADamagedCacheIsFoundByTheDownloaderAndHealedInTheSameRun) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    const fs::path file = cacheRoot / kPackage / "bundles" / BundleNamed(packed, "dlls").file;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        // How many files the repair has to fetch.
        int downloads;
    };
    // The lost record shows that it is only a shortcut: without it the files are checked again and
    // found good, so nothing is fetched. The other two cases cost exactly the one damaged file.
    const Case cases[] = {
        {"a byte flipped, the size kept",
         [&] {
             std::string bytes = *engine::ReadFileBytes(file);
             bytes[bytes.size() / 2] ^= 0x10;
             WriteFile(file, bytes);
         },
         1},
        {"a folder in the file's place",
         [&] {
             fs::remove(file);
             // Writing below the old file name makes a folder of that name, and one that is not
             // empty, so it cannot be cleared away like a plain file.
             WriteFile(file / "inside.txt", "x");
         },
         1},
        {"the record of verified files lost",
         [&] { fs::remove(cacheRoot / kPackage / "verified.json"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        auto package = Patched("57");
        ASSERT_EQ(Download(*package).status, EOperationStatus::Succeed);
        c.spoil();

        Restart();
        package = Patched("57");
        // Unlike in the test before, nothing has been loaded yet: the downloader itself has to
        // find the damage.
        const DownloadRun run = Download(*package);
        EXPECT_EQ(run.total, c.downloads);
        EXPECT_EQ(run.status, EOperationStatus::Succeed) << run.error;
        EXPECT_EQ(CachedFiles(), FilesOf(packed));
        ExpectSoundCache(packed);
        auto module = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
        EXPECT_EQ(module->Status(), EOperationStatus::Succeed) << module->LastError();
    }
}

// A bundle transfer is given up only when it stalls: a slow one whose bytes keep coming takes
// as long as it needs, here more than twice the stall limit.
TEST_F(AssetsTest, ASlowTransferThatKeepsMovingSucceedsAndOneThatStallsFails) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    const std::string dlls = "/Android/57/" + BundleNamed(packed, "dlls").file;
    const engine::DownloadStallLimits stall{1, 1024};
    struct Case {
        const char* name;
        ServerFault fault;
        EOperationStatus status;
        std::string errorPart;
    };
    // The module's bundle holds about 20 kB.
    const Case cases[] = {
        {"slow but moving", ServerFault::Throttle(dlls, 8000), EOperationStatus::Succeed, ""},
        {"no answer at all", ServerFault::Delay(dlls, 30s), EOperationStatus::Failed, "timed out"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case succeeds and leaves the bundle in its cache. With a shared cache the
        // second would have nothing to transfer.
        cacheRoot = base / ("cache-" + std::to_string(index++));
        Restart();
        server->SetFaults({c.fault});
        auto package = Patched("57");
        // No further attempts, so a single stall decides the result.
        const DownloadRun run = Download(*package, 0, stall);
        EXPECT_EQ(run.status, c.status) << run.error;
        EXPECT_TRUE(Contains(run.error, c.errorPart)) << run.error;
        ExpectSoundCache(packed);
    }
    server->ClearFaults();
}

// Older signed content is still older: once a cache has installed a manifest, one with a lower
// sequence number is refused, from the server or from the cache, until it is packed again.
TEST_F(AssetsTest, AManifestBelowTheInstalledSequenceIsRefusedUntilPackedAgain) {
    WriteSampleSource(1);
    // Packed before the newer one, because the sequence follows the order of the builds and not
    // the version text.
    const stg::PackResult older = Pack("1", "57");
    WriteSampleSource(2);
    const stg::PackResult newer = Pack("2", "58");
    EXPECT_GT(newer.sequence, older.sequence);
    // Both versions are installed into the same cache, one after the other. That raises its
    // recorded sequence to the newer number, while the manifest of version 1 stays in the folder.
    EXPECT_EQ(Patched("57")->GetPackageVersion(), "1");
    EXPECT_EQ(Patched("58")->GetPackageVersion(), "2");

    const fs::path kept = cacheRoot / kPackage / "manifests" / "DefaultPackage_1.manifest";
    // The order matters. The first round finds the old manifest in the cache; its last line
    // removes it, so the second round has to get it from the server. Both ways must end in the
    // same refusal.
    for (const bool fromTheCache : {true, false}) {
        SCOPED_TRACE(fromTheCache ? "kept in the cache" : "from the server");
        EXPECT_EQ(fs::exists(kept), fromTheCache);
        Restart();
        auto package = NewPackage();
        ASSERT_TRUE(Await(package->InitializeAsync(Parameters("57"))));
        // Asks for version 1 by name, without a version request: the refusal has to come from the
        // manifest itself.
        auto update = package->UpdatePackageManifestAsync("1");
        ASSERT_TRUE(Await(update));
        // The manifest is properly signed and undamaged; its sequence number is the only reason to
        // refuse it.
        EXPECT_EQ(update->Status(), EOperationStatus::Failed);
        EXPECT_TRUE(Contains(update->Error(), "has sequence " + std::to_string(older.sequence) +
                                                  ", below the sequence " +
                                                  std::to_string(newer.sequence)))
            << update->Error();
        EXPECT_EQ(package->GetPackageVersion(), "");
        if (fromTheCache) fs::remove(kept);
    }

    // The old content packed again gets a new number, and is taken.
    WriteSampleSource(1);
    // The same content as version 1, under a new version and resource folder. The larger sequence
    // alone makes it acceptable again.
    const stg::PackResult again = Pack("3", "59");
    EXPECT_GT(again.sequence, newer.sequence);
    EXPECT_EQ(Patched("59")->GetPackageVersion(), "3");
}

// Whatever a server sends is held within a limit.
TEST_F(AssetsTest, AnswersLongerThanTheirLimitsFail) {
    WriteSampleSource();
    Pack("1", "57");
    // White space around a version is allowed, so this one is long and still valid.
    WriteFile(served / "Android/57/DefaultPackage.version", "1" + std::string(200, ' '));
    struct Case {
        const char* name;
        std::function<void(engine::HostPlayModeParameters&)> limit;
        // Tells which operation has to show the outcome: the version request, or the manifest
        // update that follows it.
        bool versionFails;
        std::string errorPart;  // empty: no failure
    };
    // The version file is 201 bytes long, one digit and 200 spaces. It passes under the default
    // limit, as the first case shows, and is refused at 100, although trimmed it would still be a
    // valid version.
    const Case cases[] = {
        {"within the default limits", [](auto&) {}, false, ""},
        {"the package version file", [](auto& p) { p.MaxPackageVersionBytes = 100; }, true,
         "longer than the limit of 100 bytes"},
        {"the manifest", [](auto& p) { p.MaxManifestBytes = 100; }, false,
         "longer than the limit of 100 bytes"},
        {"the signature", [](auto& p) { p.MaxSignatureBytes = 63; }, false,
         "longer than the limit of 63 bytes"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cache for each case, since a manifest kept from the first case would need no
        // transfer and so meet no limit.
        cacheRoot = base / ("cache-" + std::to_string(index++));
        Restart();
        auto package = NewPackage();
        engine::HostPlayModeParameters parameters = Parameters("57");
        c.limit(parameters);
        ASSERT_TRUE(Await(package->InitializeAsync(parameters)));
        auto version = package->RequestPackageVersionAsync();
        ASSERT_TRUE(Await(version));
        // Held as the common base type, so that the checks below work for either operation. In the
        // case without a limit it is the one that has to succeed.
        std::shared_ptr<engine::AsyncOperationBase> failing = version;
        if (!c.versionFails) {
            ASSERT_EQ(version->Status(), EOperationStatus::Succeed) << version->Error();
            auto update = package->UpdatePackageManifestAsync("1");
            ASSERT_TRUE(Await(update));
            failing = update;
        }
        EXPECT_EQ(failing->Status(),
                  c.errorPart.empty() ? EOperationStatus::Succeed : EOperationStatus::Failed);
        EXPECT_TRUE(Contains(failing->Error(), c.errorPart)) << failing->Error();
    }
}

// A manifest request that failed is told once, however long its operation waits for the
// signature request beside it.
TEST_F(AssetsTest, AFailedManifestRequestTellsItsCauseOnce) {
    WriteSampleSource();
    Pack("1", "57");
    // The manifest fails at once, while the signature's answer is held back for 300 ms. The
    // operation therefore passes through many frames with the failure already known.
    server->SetFaults({ServerFault::Status("/Android/57/DefaultPackage_1.manifest", 404),
                       ServerFault::Delay("/Android/57/DefaultPackage_1.manifest.sig", 300ms)});
    auto package = NewPackage();
    ASSERT_TRUE(Await(package->InitializeAsync(Parameters("57"))));
    auto update = package->UpdatePackageManifestAsync("1");
    ASSERT_TRUE(Await(update));
    EXPECT_EQ(update->Status(), EOperationStatus::Failed);
    // Compared as a whole and not by a part: a text that repeated its cause with every frame of
    // waiting would still contain the right words.
    EXPECT_EQ(update->Error(), "the manifest request failed: " + Host("57") +
                                   "/DefaultPackage_1.manifest: HTTP status 404");
    server->ClearFaults();
}

TEST_F(AssetsTest, BuiltInFilesAreUsedWithoutADownloadAndCheckedOnLoad) {
    WriteSampleSource();
    const stg::PackResult packed = Pack("1", "57");
    const std::string entry = BundleNamed(packed, "entry").file;
    // Built-in files lie directly in the package's folder, without the "bundles" folder that the
    // cache has.
    const fs::path builtin = builtinRoot / kPackage / entry;
    WriteFile(builtin, *engine::ReadFileBytes(packed.folder / entry));

    auto package = Patched("57");
    const DownloadRun run = Download(*package);
    ASSERT_EQ(run.status, EOperationStatus::Succeed) << run.error;
    // Two of the three bundles, because the built-in one counts as present.
    EXPECT_EQ(run.total, 2);
    auto stage = Load(*package, kStageCraft, *engine::TypeInfo::Of<engine::TemplateAsset>());
    ASSERT_EQ(stage->Status(), EOperationStatus::Succeed) << stage->LastError();
    // The last file opened is the one for this load, and it has to be the built-in file, not a
    // copy in the cache.
    EXPECT_EQ(decryption->opened.back().FileLoadPath, builtin.string());

    // A damaged built-in file is refused, and stays (it is not the cache's to remove).
    std::string bytes = *engine::ReadFileBytes(builtin);
    // Changing the last byte keeps the size, so a check of the size alone would let the file
    // through.
    bytes[bytes.size() - 1] ^= 0x01;
    WriteFile(builtin, bytes);
    Restart();
    package = Patched("57");
    stage = Load(*package, kStageCraft, *engine::TypeInfo::Of<engine::TemplateAsset>());
    EXPECT_EQ(stage->Status(), EOperationStatus::Failed);
    EXPECT_TRUE(Contains(stage->LastError(), "built-in file")) << stage->LastError();
    EXPECT_TRUE(fs::exists(builtin));
}

TEST_F(AssetsTest, TheManifestIsKeptInTheCacheAndCheckedAgainWhenReused) {
    WriteSampleSource();
    Pack("1", "57");
    Patched("57");
    const fs::path kept = cacheRoot / kPackage / "manifests" / "DefaultPackage_1.manifest";
    ASSERT_TRUE(fs::exists(kept));

    // Served no more: the verified copy serves.
    Restart();
    // Both the manifest and its signature are gone from the server, so only the cached pair can
    // satisfy the update. The version file is still served, since the client asks for it in every
    // run.
    server->AddFault(ServerFault::Status("/Android/57/DefaultPackage_1.manifest", 404));
    server->AddFault(ServerFault::Status("/Android/57/DefaultPackage_1.manifest.sig", 404));
    auto package = Patched("57");
    EXPECT_EQ(package->GetPackageVersion(), "1");

    // A copy changed on disk is dropped (with a warning) and fetched again.
    server->ClearFaults();
    std::string bytes = *engine::ReadFileBytes(kept);
    // The size stays the same. What notices the change is checking the cached copy against its
    // signature again, as if it had just arrived.
    bytes[bytes.size() / 2] ^= 0x20;
    WriteFile(kept, bytes);
    Restart();
    // Opened before the package is patched, because the warning comes from that step.
    engine::ScopedLogCapture log;
    package = Patched("57");
    EXPECT_EQ(package->GetPackageVersion(), "1");
    EXPECT_TRUE(log->Contains("the cached manifest is dropped"));
    // The damaged bytes have been replaced by the fetched manifest, so the next run does not
    // stumble over them again.
    EXPECT_NE(*engine::ReadFileBytes(kept), bytes);
}

TEST_F(AssetsTest, RefusalsOfMisuseAndBadInput) {
    WriteSampleSource();
    Pack("1", "57");
    auto package = NewPackage();
    engine::ScopedLogCapture log;

    // NewPackage has already taken this name. The two names after it are refused for their form: a
    // package's name becomes a folder name in the cache, where "../evil" would lead out of it and
    // an empty one would give no folder of its own.
    EXPECT_EQ(engine::AssetSystem::CreatePackage(kPackage), nullptr);
    EXPECT_EQ(engine::AssetSystem::CreatePackage("../evil"), nullptr);
    EXPECT_EQ(engine::AssetSystem::CreatePackage(""), nullptr);
    // A second call while the system is running is refused as well.
    EXPECT_FALSE(engine::AssetSystem::Initialize());

    // Misuse has to come back as a failed operation with a reason, so each one is run to its end
    // before status and text are checked.
    const auto failsWith = [this](const std::shared_ptr<engine::AsyncOperationBase>& op,
                                  const std::string& part) {
        EXPECT_TRUE(Await(op));
        EXPECT_EQ(op->Status(), EOperationStatus::Failed);
        EXPECT_TRUE(Contains(op->Error(), part)) << op->Error();
    };
    // Before initialisation.
    failsWith(package->RequestPackageVersionAsync(), "is not initialised");
    failsWith(package->LoadAssetAsync<engine::TextAsset>(kModule), "is not initialised");
    failsWith(package->ClearUnusedCacheFilesAsync(), "is not initialised");

    // Bad parameters.
    struct Case {
        const char* name;
        std::function<void(engine::HostPlayModeParameters&)> spoil;
        std::string errorPart;
    };
    // Parameters added by key are looked at when the package is initialised, not when they are
    // added, so a misspelt key or a value of the wrong type shows up there.
    const Case cases[] = {
        {"no public key", [](auto& p) { p.ManifestPublicKey.clear(); }, "manifest public key"},
        {"no remote services", [](auto& p) { p.CacheFileSystemParameters.remoteServices.reset(); },
         "remote services"},
        {"a misspelt parameter key",
         [](auto& p) { p.CacheFileSystemParameters.AddParameter("MANIFEST_SERVICE", 1); },
         "unknown file system parameter \"MANIFEST_SERVICE\""},
        {"a service of the wrong type",
         [](auto& p) {
             // A string where a shared pointer to the service interface belongs. The text has to
             // name the expected type.
             p.CacheFileSystemParameters.AddParameter(std::string(engine::kManifestServicesKey),
                                                      std::string("xor"));
         },
         "must be a std::shared_ptr<engine::IManifestRestoreServices>"},
        {"file systems swapped",
         [](auto& p) { std::swap(p.BuiltinFileSystemParameters, p.CacheFileSystemParameters); },
         "a built-in and a cache file system"},
    };
    // All cases use the same package. A refused initialisation must leave it uninitialised and
    // free to try again, which the successful one after the loop depends on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::HostPlayModeParameters parameters = Parameters("57");
        c.spoil(parameters);
        failsWith(package->InitializeAsync(parameters), c.errorPart);
        EXPECT_FALSE(package->IsInitialized());
    }

    auto init = package->InitializeAsync(Parameters("57"));
    ASSERT_TRUE(Await(init));
    ASSERT_EQ(init->Status(), EOperationStatus::Succeed) << init->Error();
    // Initialised, but still without a manifest: the downloader has to fail, because an empty
    // success would mean that everything is there.
    auto downloader = package->CreateResourceDownloader(10, 1);
    EXPECT_EQ(downloader->Status(), EOperationStatus::Failed);
    EXPECT_EQ(downloader->TotalDownloadCount(), 0);
    // The version becomes part of a file name in the cache and on the server, so text that reads
    // as a path is not accepted.
    failsWith(package->UpdatePackageManifestAsync("../1"), "is no package version");
    failsWith(package->LoadAssetAsync<engine::TextAsset>(kModule), "has no manifest");
    EXPECT_FALSE(package->IsListed(kModule)) << "nothing is listed without a manifest";

    // A version file that names no safe version.
    WriteFile(served / "Android/57/DefaultPackage.version", "../../etc/passwd\n");
    // What the server sends is held to the same rule as what the caller passes in.
    failsWith(package->RequestPackageVersionAsync(), "holds no version");
    WriteFile(served / "Android/57/DefaultPackage.version", " 1\n");
    auto version = package->RequestPackageVersionAsync();
    ASSERT_TRUE(Await(version));
    // The space and the line break around the number are trimmed away.
    EXPECT_EQ(version->PackageVersion(), "1");
    // A version whose manifest is not there.
    failsWith(package->UpdatePackageManifestAsync("7"), "HTTP status 404");
    // The failed update to version 7 must not block this one.
    auto update = package->UpdatePackageManifestAsync("1");
    ASSERT_TRUE(Await(update));
    ASSERT_EQ(Download(*package).status, EOperationStatus::Succeed);

    failsWith(package->LoadAssetAsync<engine::TextAsset>("Assets/Missing.txt"), "has no asset");
    EXPECT_TRUE(package->IsListed(kStageCraft));
    EXPECT_FALSE(package->IsListed("Assets/Missing.txt"));
    // The asset is there and its bundle is sound; the requested type alone makes the load fail,
    // and the text names both types.
    failsWith(package->LoadAssetAsync<engine::Sprite>(kCorvid), "is a TemplateAsset, not a Sprite");
    // Kept until the package is destroyed, to see what a finished load still gives afterwards.
    auto loaded = package->LoadAssetAsync<engine::TemplateAsset>(kStageCraft);
    ASSERT_TRUE(Await(loaded));
    ASSERT_NE(loaded->AssetObject(), nullptr);

    // Removal waits for the destroy, which ends what runs and lets the assets go.
    EXPECT_FALSE(engine::AssetSystem::RemovePackage(kPackage));
    // Started with no frame in between, so the load is still running when the destroy begins.
    auto pending = package->LoadAssetAsync<engine::TextAsset>(kModule);
    auto destroy = package->DestroyAsync();
    // These checks come before the next frame: the package counts as destroyed, the running load
    // has failed and the finished one has let go of its asset as soon as DestroyAsync returns.
    // Only the destroy operation itself still needs frames to end.
    EXPECT_TRUE(package->IsDestroyed());
    EXPECT_FALSE(package->IsListed(kStageCraft)) << "a destroyed package forgets its manifest";
    EXPECT_EQ(pending->Status(), EOperationStatus::Failed);
    EXPECT_TRUE(Contains(pending->Error(), "was destroyed")) << pending->Error();
    EXPECT_EQ(loaded->AssetObject(), nullptr);
    ASSERT_TRUE(Await(destroy));
    EXPECT_EQ(destroy->Status(), EOperationStatus::Succeed);
    // Destroyed for good: not even a new initialisation brings this package back. A new one has to
    // be created after the removal.
    failsWith(package->RequestPackageVersionAsync(), "has been destroyed");
    failsWith(package->InitializeAsync(Parameters("57")), "has been destroyed");
    EXPECT_TRUE(engine::AssetSystem::RemovePackage(kPackage));
    EXPECT_EQ(engine::AssetSystem::TryGetPackage(kPackage), nullptr);
    // The name is free again once the old package has been removed.
    EXPECT_NE(NewPackage(), nullptr);
}

TEST_F(AssetsTest, TheDecryptionFallbackIsAskedWhenTheOpenGivesNothing) {
    WriteSampleSource();
    Pack("1", "57");
    auto package = Patched("57");
    ASSERT_EQ(Download(*package).status, EOperationStatus::Succeed);
    // Set after the download, so the files in the cache are whole and the failed load can come
    // only from the service, which now gives no bundle.
    decryption->refuse = true;
    auto module = Load(*package, kModule, *engine::TypeInfo::Of<engine::TextAsset>());
    EXPECT_EQ(module->Status(), EOperationStatus::Failed);
    EXPECT_TRUE(Contains(module->LastError(), "bundle dlls could not be opened"))
        << module->LastError();
    // The fallback is asked exactly once. It gives nothing either, and the load fails instead of
    // asking again.
    EXPECT_EQ(decryption->fallbacks, 1);
}

}  // namespace
