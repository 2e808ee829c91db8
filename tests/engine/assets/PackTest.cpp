// The package builder on its own: what it writes, what it refuses, the transform step.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Digest.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Signature.h"
#include "engine/core/Log.h"
#include "engine/templates/TextAsset.h"
#include "tests/engine/assets/AssetsTestSupport.h"
#include "tools/stg-pack/Pack.h"

namespace {

using assets_test::WriteFile;
using assets_test::XorManifest;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class PackTest : public ::testing::Test {
protected:
    // Also called by hand in the test of refusals, once per case, so it sets the folder, the key
    // and the description afresh each time. Transforms and version fields are not reset here; a
    // test that adds some keeps them for its later builds.
    void SetUp() override {
        temp = std::make_unique<assets_test::TempFolder>();
        base = temp->path();
        options.source = base / "source";
        options.output = base / "out";
        // The private half goes to the builder through the options. The public half stays with the
        // fixture, to check signatures as a client would.
        const auto pair = engine::GenerateSigningKeyPair();
        ASSERT_TRUE(pair.has_value());
        options.signingKeyPem = pair->privatePem;
        publicKey = pair->publicHex;
        options.manifestProcess = hook;
        WriteFile(options.source / "Assets/Entry/Corvid.prefab", R"({"objects": [{"name": "C"}]})");
        // B is written before A, while the manifest is expected to list A first.
        WriteFile(options.source / "Assets/Dlls/B.dll.bytes", "module b");
        WriteFile(options.source / "Assets/Dlls/A.dll.bytes", "module a");
        WriteFile(options.source / "Assets/Dlls/Sub/List.txt", "[]");
        // The slash at the end of "Assets/Dlls/" makes the entry a folder, taken with its
        // subfolders. The package version 3 goes into file names, the resource version 57 into the
        // folder name.
        description = Json::parse(R"({"package": "DefaultPackage", "version": "3",
            "resourceVersion": "57",
            "bundles": [{"name": "entry", "assets": ["Assets/Entry/Corvid.prefab"]},
                        {"name": "dlls", "assets": ["Assets/Dlls/"]}],
            "versionFile": {"minAndVer": "1.0.0", "latestAndVer": "1.0.1"}})");
    }
    void TearDown() override { temp.reset(); }

    // Writes package.json anew from the description member at every call, so a change a test makes
    // to that member takes effect with its next build.
    std::optional<stg::PackResult> Build(std::string& error) {
        WriteFile(options.source / "package.json", description.dump());
        return stg::BuildPackage(options, error);
    }

    std::unique_ptr<assets_test::TempFolder> temp;
    fs::path base;
    stg::PackOptions options;
    std::string publicKey;
    Json description;
    // One hook serves both ways: the builder scrambles the manifest with it, and the tests restore
    // the stored bytes with it. It is set by its initializer, so it exists when SetUp hands it to
    // the options.
    std::shared_ptr<XorManifest> hook = std::make_shared<XorManifest>("mfk");
};

TEST_F(PackTest, WritesTheServedLayoutWithAScrambledSignedManifest) {
    std::string error;
    const auto result = Build(error);
    ASSERT_TRUE(result.has_value()) << error;
    const fs::path folder = options.output / "Android/57";
    EXPECT_EQ(result->folder, folder);
    EXPECT_EQ(engine::ReadFileBytes(folder / "DefaultPackage.version"), "3");

    const std::string stored = *engine::ReadFileBytes(folder / "DefaultPackage_3.manifest");
    // The signature covers the manifest before scrambling, so the stored bytes have to be restored
    // first. Verifying or parsing them as they lie on disk would fail.
    const std::vector<std::uint8_t> plain = hook->RestoreManifest(engine::AsBytes(stored));
    EXPECT_NE(std::string(plain.begin(), plain.end()), stored);  // scrambled on disk
    const std::string signature = *engine::ReadFileBytes(folder / "DefaultPackage_3.manifest.sig");
    EXPECT_TRUE(engine::VerifySignature(publicKey, plain, engine::AsBytes(signature), error))
        << error;
    const auto manifest = engine::PackageManifest::Parse(plain, error);
    ASSERT_TRUE(manifest.has_value()) << error;
    ASSERT_EQ(manifest->bundles.size(), 2U);
    // Folder entries in path order.
    const std::vector<std::string> paths = {"Assets/Entry/Corvid.prefab", "Assets/Dlls/A.dll.bytes",
                                            "Assets/Dlls/B.dll.bytes", "Assets/Dlls/Sub/List.txt"};
    // Compared before the loop, which would otherwise index past the end of a shorter asset list.
    ASSERT_EQ(manifest->assets.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(manifest->assets[i].path, paths[i]);

    for (const engine::ManifestBundle& bundle : manifest->bundles) {
        SCOPED_TRACE(bundle.name);
        // Size and SHA-256 take in the whole file, head included, while the CRC covers only what
        // follows the head. LoadFromFile gets the same pair, CRC and head size, and so has to
        // start reading at the same place. The file name carries the digest, so new content means
        // a new name.
        const std::string bytes = *engine::ReadFileBytes(folder / bundle.file);
        EXPECT_EQ(bytes.size(), bundle.size);
        EXPECT_EQ(engine::Sha256Hex(bytes), bundle.sha256);
        EXPECT_EQ(bundle.file, engine::BundleFileName(bundle.name, bundle.sha256));
        EXPECT_EQ(bytes.substr(0, 8), "STGHEAD1");
        EXPECT_EQ(engine::Crc32(std::string_view(bytes).substr(engine::kBundleHeadSize)),
                  bundle.crc);
        EXPECT_NE(engine::AssetBundle::LoadFromFile(folder / bundle.file, bundle.crc,
                                                    engine::kBundleHeadSize),
                  nullptr);
    }

    // Json is the ordered kind here, so the loop below sees the keys in the order of the file and
    // checks their order along with their names. The size is asserted first because the loop
    // indexes the field list.
    const Json version = Json::parse(*engine::ReadFileBytes(options.output / "version.txt"));
    ASSERT_EQ(version.size(), stg::kVersionFileFields.size());
    std::size_t i = 0;
    for (const auto& [key, value] : version.items()) {
        EXPECT_EQ(key, stg::kVersionFileFields[i++]);
        EXPECT_TRUE(value.is_string()) << key;
    }
    // The first value comes from the description's "versionFile" part. The second is not given
    // there: it is filled in from "resourceVersion".
    EXPECT_EQ(version["latestAndVer"], "1.0.1");
    EXPECT_EQ(version["andResVer"], "57");
    // The version file's detached signature covers its exact bytes.
    const std::string versionBytes = *engine::ReadFileBytes(options.output / "version.txt");
    const std::string versionSignature = *engine::ReadFileBytes(options.output / "version.txt.sig");
    EXPECT_TRUE(engine::VerifySignature(publicKey, engine::AsBytes(versionBytes),
                                        engine::AsBytes(versionSignature), error))
        << error;
    EXPECT_EQ(manifest->sequence, result->sequence);
    // Nothing left under a temporary name.
    for (const auto& entry : fs::recursive_directory_iterator(options.output)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

// Bundle 0 is "entry" and bundle 1 is "dlls", in the order of the description. Since a file name
// contains the digest of the content, comparing names is enough to compare the files. The sequence
// differs between these builds, so it must not get into the bundles.
TEST_F(PackTest, TheSameContentGivesTheSameFilesAndAChangeOnlyItsBundle) {
    std::string error;
    const auto first = Build(error);
    ASSERT_TRUE(first.has_value()) << error;
    const auto again = Build(error);
    ASSERT_TRUE(again.has_value()) << error;
    EXPECT_EQ(first->bundles[0].file, again->bundles[0].file);
    EXPECT_EQ(first->bundles[1].file, again->bundles[1].file);
    WriteFile(options.source / "Assets/Dlls/A.dll.bytes", "module a, version 2");
    const auto changed = Build(error);
    ASSERT_TRUE(changed.has_value()) << error;
    EXPECT_EQ(first->bundles[0].file, changed->bundles[0].file);
    EXPECT_NE(first->bundles[1].file, changed->bundles[1].file);
}

// Clients refuse a manifest below one they installed, so every build must go up, also into a
// new output folder.
TEST_F(PackTest, EveryBuildGivesItsManifestALargerSequence) {
    std::string error;
    // Read before the first build, so the comparison holds even when both fall into the same
    // second.
    const auto now =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    const auto first = Build(error);
    ASSERT_TRUE(first.has_value()) << error;
    EXPECT_GE(first->sequence, now);
    // This build may well run within the same second as the first, so the clock alone would give
    // the same number again; the recorded one has to be exceeded too.
    const auto second = Build(error);
    ASSERT_TRUE(second.has_value()) << error;
    EXPECT_GT(second->sequence, first->sequence);
    EXPECT_EQ(engine::ReadFileBytes(options.output / "DefaultPackage.sequence"),
              std::to_string(second->sequence) + "\n");

    // A record far ahead of the clock still goes up by one.
    WriteFile(options.output / "DefaultPackage.sequence", "9000000000\n");
    // The number also lies above 4294967295, so it would not survive being cut to 32 bits.
    const auto ahead = Build(error);
    ASSERT_TRUE(ahead.has_value()) << error;
    EXPECT_EQ(ahead->sequence, 9000000001U);

    // A record that cannot be read stops the build. Going on from the clock instead could give a
    // number below one already handed out.
    WriteFile(options.output / "DefaultPackage.sequence", "many");
    EXPECT_FALSE(Build(error).has_value());
    EXPECT_TRUE(Contains(error, "holds no sequence number")) << error;
}

TEST_F(PackTest, TransformsChangeTheBytesThatGoIntoBundlesAndCanFailTheBuild) {
    // A transform changes the bytes in place and returns true, or sets the error and returns
    // false, which ends the build. The builder puts the asset's path and the transform's name
    // before that text.
    options.transforms.push_back(
        {"upper case", [](const std::string& path, std::string& bytes, std::string& error) {
             // True with the bytes untouched: other assets, such as the list file and the
             // template, pass through as they are.
             if (!path.ends_with(".bytes")) return true;
             if (bytes == "module b") {
                 error = "cannot take module b";
                 return false;
             }
             for (char& c : bytes) c = static_cast<char>(std::toupper(c));
             return true;
         }});
    std::string error;
    EXPECT_FALSE(Build(error).has_value());
    EXPECT_EQ(error, "asset \"Assets/Dlls/B.dll.bytes\": upper case failed: cannot take module b");
    // Replaces the one content the transform refuses, so the same options now build.
    WriteFile(options.source / "Assets/Dlls/B.dll.bytes", "module c");
    const auto result = Build(error);
    ASSERT_TRUE(result.has_value()) << error;
    const auto& dlls = result->bundles[1];
    auto bundle =
        engine::AssetBundle::LoadFromFile(result->folder / dlls.file, 0, engine::kBundleHeadSize);
    ASSERT_NE(bundle, nullptr);
    // The source holds "module a" and the bundle has to give back "MODULE A", so the transform ran
    // before packing. The cast gives null both for a failed load and for an asset of another type.
    auto* module = dynamic_cast<engine::TextAsset*>(bundle->LoadAsset(
        "Assets/Dlls/A.dll.bytes", *engine::TypeInfo::Of<engine::TextAsset>(), error));
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->bytes(), "MODULE A");
}

TEST_F(PackTest, BadDescriptionsAndAssetsAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        // Gets the description and the source folder, so a case can break either the JSON or an
        // asset file.
        std::function<void(Json&, const fs::path&)> spoil;
        std::string errorPart;
    };
    const Case cases[] = {
        {"an unknown key", [](Json& d, auto&) { d["bundle"] = Json::array(); },
         "unknown key \"bundle\""},
        {"no package name", [](Json& d, auto&) { d.erase("package"); }, "\"package\" is missing"},
        {"a version with a slash", [](Json& d, auto&) { d["version"] = "1/2"; }, "\"version\""},
        {"a missing asset",
         [](Json& d, auto&) { d["bundles"][0]["assets"].push_back("Assets/Nope.txt"); },
         "\"Assets/Nope.txt\" is not a readable file"},
        {"a path out of the source",
         [](Json& d, auto&) { d["bundles"][0]["assets"].push_back("../secret.txt"); },
         "not a path inside the source folder"},
        {"an absolute path",
         [](Json& d, auto&) { d["bundles"][0]["assets"].push_back("/etc/passwd"); },
         "not a path inside the source folder"},
        {"an asset in two bundles",
         [](Json& d, auto&) { d["bundles"][0]["assets"].push_back("Assets/Dlls/A.dll.bytes"); },
         "listed twice"},
        {"a bundle name used twice", [](Json& d, auto&) { d["bundles"][1]["name"] = "entry"; },
         "used twice"},
        {"an unknown kind",
         [](Json& d, auto&) {
             // An asset entry may also be an object with a path and a kind. The file named here
             // does not exist, yet the expected error is about the kind, so the kind has to be
             // judged before the file is looked for.
             d["bundles"][0]["assets"].push_back({{"path", "Assets/X.txt"}, {"kind", "movie"}});
         },
         "unknown kind"},
        {"a malformed template",
         [](Json&, const fs::path& source) {
             // Still valid JSON, but "objects" is a string instead of a list: the builder has to
             // look into a template, not merely parse it.
             WriteFile(source / "Assets/Entry/Corvid.prefab", R"({"objects": "none"})");
         },
         "not a well-formed template"},
        {"an unknown version-file field",
         [](Json& d, auto&) { d["versionFile"]["minVersion"] = "1"; },
         "unknown version-file field \"minVersion\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once for this test. Calling it again gives every
        // case a new folder and an unspoilt description, so the damage of one case cannot cause
        // the error of the next.
        SetUp();
        c.spoil(description, options.source);
        engine::ScopedLogCapture log;
        std::string error;
        EXPECT_FALSE(Build(error).has_value());
        EXPECT_TRUE(Contains(error, c.errorPart)) << error;
        TearDown();
    }
    // The last TearDown removed the folder that Build writes to, so the case of the bad key needs
    // a new one.
    SetUp();
    std::string error;
    options.signingKeyPem = "not a key";
    EXPECT_FALSE(Build(error).has_value());
    EXPECT_TRUE(Contains(error, "PEM")) << error;
}

TEST_F(PackTest, TheVersionFileTakesFlagsOverTheDescriptionAndWarnsOfGaps) {
    // "latestAndVer" is set in both places and the flag's 2.0.0 has to win over the description's
    // 1.0.1. "updateUrl" comes from the flags alone, and "minAndVer" keeps the description's
    // value.
    options.versionFields = {{"updateUrl", "http://127.0.0.1:9"}, {"latestAndVer", "2.0.0"}};
    std::string error;
    ASSERT_TRUE(Build(error).has_value()) << error;
    Json version = Json::parse(*engine::ReadFileBytes(options.output / "version.txt"));
    EXPECT_EQ(version["updateUrl"], "http://127.0.0.1:9");
    EXPECT_EQ(version["latestAndVer"], "2.0.0");
    EXPECT_EQ(version["minAndVer"], "1.0.0");

    // Reads the package.json that the build above left in the source folder, so it needs that
    // build first.
    auto fields = stg::DescriptionVersionFields(options.source, error);
    ASSERT_TRUE(fields.has_value()) << error;
    EXPECT_EQ(fields->at("andResVer"), "57");
    // A field with no value is a warning and is written as an empty string, so readers still find
    // every key.
    fields->erase("minAndVer");
    engine::ScopedLogCapture log;
    ASSERT_TRUE(stg::WriteVersionFile(base / "v.txt", *fields, options.signingKeyPem, error))
        << error;
    EXPECT_TRUE(log->Contains("the version file has no minAndVer"));
    EXPECT_EQ(Json::parse(*engine::ReadFileBytes(base / "v.txt"))["minAndVer"], "");
    // A name outside the known fields, in contrast, is an error.
    EXPECT_FALSE(
        stg::WriteVersionFile(base / "v.txt", {{"apkURL", "x"}}, options.signingKeyPem, error));
}

TEST_F(PackTest, KeyGenerationWritesAPrivateKeyOnceAndGivesItsPublicHalf) {
    std::string error;
    // The folder "keys" does not exist yet, so the call has to create it as well.
    const fs::path file = base / "keys/signing.pem";
    const auto publicHex = stg::GenerateSigningKey(file, error);
    ASSERT_TRUE(publicHex.has_value()) << error;
    // Compared for equality under the full mask: the owner may read and write, and a single
    // further bit for group or others fails the test.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Derives the public half again from the stored private key, which proves that the file and
    // the returned text belong together.
    EXPECT_EQ(engine::PublicKeyOfPrivate(*engine::ReadFileBytes(file), error), publicHex);
    // Kept to show that the refused second call left the key as it was. Losing it would leave
    // clients with a public key that no new signature matches.
    const std::string before = *engine::ReadFileBytes(file);
    EXPECT_FALSE(stg::GenerateSigningKey(file, error).has_value());
    EXPECT_TRUE(Contains(error, "never overwritten")) << error;
    EXPECT_EQ(*engine::ReadFileBytes(file), before);
}

}  // namespace
