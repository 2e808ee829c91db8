// stg-pack: the package builder's program.
//
//   stg-pack build --source DIR --out DIR --signing-key FILE [--settings FILE]
//                  [--package-version V] [--resource-version R] [--version-file PATH]
//                  [--field NAME=VALUE]...
//   stg-pack version-file --out FILE --signing-key FILE [--settings FILE] [--source DIR]
//                         [--field NAME=VALUE]...
//   stg-pack keygen --private FILE
//
// The manifest key comes from the settings file (the defaults without one), never from a flag,
// so that it does not show in process lists; the signing key's public half must be the settings'
// manifest public key, or the client would refuse every manifest and version file (both are
// signed with it). The key and IV seeds of the
// hot-update modules come from the settings file too: the modules of the launcher's encrypted list
// are stored encrypted (ModuleEncryption.h).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/assets/Files.h"
#include "engine/assets/Services.h"
#include "engine/assets/Signature.h"
#include "launcher/HotfixHelper.h"
#include "launcher/LauncherSettings.h"
#include "tools/stg-pack/ModuleEncryption.h"
#include "tools/stg-pack/Pack.h"

namespace {

// The launcher's manifest-process hook, so that the build side scrambles with the very function
// the client unscrambles with.
class ProcessManifestHook final : public engine::IManifestProcessServices {
public:
    explicit ProcessManifestHook(std::string key) : m_hook(std::move(key)) {}
    std::vector<std::uint8_t> ProcessManifest(std::span<const std::uint8_t> fileData) override {
        return m_hook.ProcessManifest(fileData);
    }

private:
    TestProcessManifest m_hook;
};

int Usage() {
    std::cerr << "usage:\n"
                 "  stg-pack build --source DIR --out DIR --signing-key FILE [--settings FILE]\n"
                 "                 [--package-version V] [--resource-version R]\n"
                 "                 [--version-file PATH] [--field NAME=VALUE]...\n"
                 "  stg-pack version-file --out FILE --signing-key FILE [--settings FILE]\n"
                 "                        [--source DIR] [--field NAME=VALUE]...\n"
                 "  stg-pack keygen --private FILE\n";
    return 2;
}

int Fail(const std::string& error) {
    std::cerr << "stg-pack: " << error << "\n";
    return 1;
}

struct Flags {
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> fields;
};

// Flags of the form --name VALUE; --field may repeat. None on a malformed line.
std::optional<Flags> ReadFlags(const std::vector<std::string>& args,
                               const std::vector<std::string>& known, std::string& error) {
    Flags flags;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& flag = args[i];
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[i + 1];
        if (flag == "--field") {
            const auto equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                error = "--field takes NAME=VALUE";
                return std::nullopt;
            }
            flags.fields[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (std::find(known.begin(), known.end(), flag) != known.end()) {
            flags.values[flag] = value;
        } else {
            error = "unknown flag " + flag;
            return std::nullopt;
        }
    }
    return flags;
}

// The settings (the defaults without --settings) and the signing key of --signing-key, whose
// public half must be the settings' manifest public key; false after a message.
bool LoadSettingsAndKey(const Flags& flags, LauncherSettings& settings, std::string& pem,
                        int& status) {
    std::string error;
    if (const auto it = flags.values.find("--settings"); it != flags.values.end()) {
        std::optional<LauncherSettings> loaded = LauncherSettings::Load(it->second, error);
        if (!loaded) {
            status = Fail(error);
            return false;
        }
        settings = std::move(*loaded);
    }
    const std::string keyFile = flags.values.at("--signing-key");
    const std::optional<std::string> key = engine::ReadFileBytes(keyFile);
    if (!key) {
        status = Fail("cannot read the signing key \"" + keyFile + "\"");
        return false;
    }
    const std::optional<std::string> publicKey = engine::PublicKeyOfPrivate(*key, error);
    if (!publicKey) {
        status = Fail(keyFile + ": " + error);
        return false;
    }
    if (*publicKey != settings.manifestPublicKey) {
        status = Fail("the signing key's public half " + *publicKey +
                      " is not the settings' manifestPublicKey " + settings.manifestPublicKey);
        return false;
    }
    pem = *key;
    return true;
}

int Build(const Flags& flags) {
    for (const char* required : {"--source", "--out", "--signing-key"}) {
        if (!flags.values.contains(required)) return Fail(std::string(required) + " is required");
    }
    std::string error;
    LauncherSettings settings;
    std::string pem;
    if (int status = 0; !LoadSettingsAndKey(flags, settings, pem, status)) return status;
    stg::PackOptions options;
    options.source = flags.values.at("--source");
    options.output = flags.values.at("--out");
    options.signingKeyPem = pem;
    options.manifestProcess = std::make_shared<ProcessManifestHook>(settings.manifestKey);
    options.versionFields = flags.fields;
    std::vector<std::string> encrypted;
    options.transforms.push_back(
        stg::ModuleEncryption(settings.keySeed, settings.ivSeed, encrypted));
    if (const auto it = flags.values.find("--package-version"); it != flags.values.end()) {
        options.packageVersion = it->second;
    }
    if (const auto it = flags.values.find("--resource-version"); it != flags.values.end()) {
        options.resourceVersion = it->second;
    }
    if (const auto it = flags.values.find("--version-file"); it != flags.values.end()) {
        options.versionFile = it->second;
    }
    const std::optional<stg::PackResult> result = stg::BuildPackage(options, error);
    if (!result) return Fail(error);
    std::cout << "packed " << result->package << " version " << result->packageVersion
              << " (resource version " << result->resourceVersion << ") into "
              << result->folder.string() << ": " << result->bundles.size() << " bundles\n";
    for (const std::string& path : encrypted) std::cout << "encrypted " << path << "\n";
    return 0;
}

int VersionFile(const Flags& flags) {
    for (const char* required : {"--out", "--signing-key"}) {
        if (!flags.values.contains(required)) return Fail(std::string(required) + " is required");
    }
    LauncherSettings settings;
    std::string pem;
    if (int status = 0; !LoadSettingsAndKey(flags, settings, pem, status)) return status;
    std::string error;
    std::map<std::string, std::string> fields;
    if (const auto it = flags.values.find("--source"); it != flags.values.end()) {
        std::optional<std::map<std::string, std::string>> described =
            stg::DescriptionVersionFields(it->second, error);
        if (!described) return Fail(error);
        fields = std::move(*described);
    }
    for (const auto& [name, value] : flags.fields) fields[name] = value;
    if (!stg::WriteVersionFile(flags.values.at("--out"), fields, pem, error)) return Fail(error);
    return 0;
}

int Keygen(const Flags& flags) {
    if (!flags.values.contains("--private")) return Fail("--private is required");
    std::string error;
    const std::optional<std::string> publicKey =
        stg::GenerateSigningKey(flags.values.at("--private"), error);
    if (!publicKey) return Fail(error);
    std::cout << *publicKey << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    std::string error;
    if (command == "build") {
        const auto flags = ReadFlags(args,
                                     {"--source", "--out", "--signing-key", "--settings",
                                      "--package-version", "--resource-version", "--version-file"},
                                     error);
        return flags ? Build(*flags) : Fail(error);
    }
    if (command == "version-file") {
        const auto flags =
            ReadFlags(args, {"--out", "--source", "--signing-key", "--settings"}, error);
        return flags ? VersionFile(*flags) : Fail(error);
    }
    if (command == "keygen") {
        const auto flags = ReadFlags(args, {"--private"}, error);
        return flags ? Keygen(*flags) : Fail(error);
    }
    return Usage();
}
