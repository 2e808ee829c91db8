#pragma once
// The hot-update runtime: loads hot-update modules from bytes and records metadata files.
//
// A module (ModuleApi.h) arrives as the bytes of a shared object, usually from the patched asset
// package. LoadModule writes them to an anonymous memory file, opens that with the dynamic loader,
// checks the module's entry (API version, build tag, a name no loaded module has) and lets it
// register its classes with the TypeInfo registry; from then on templates can name them. Every
// failure comes back as a message (the dynamic loader's own text where it refused the bytes) and
// leaves no class of the module registered.
//
// Modules are never unloaded: objects of their classes may live anywhere, and their code and
// vtables must outlive them. Destroying a Runtime takes its modules' classes out of the registry
// (so that nothing new can be made from them) but keeps the code mapped; do so only after every
// object made from them is gone, since components keep their TypeInfo. Programs use Shared(),
// which is never destroyed.
//
// The program that loads modules must export its symbols and carry the whole engine core
// (`stg_hotload_host` in engine/hotload/CMakeLists.txt). Main thread only.
//
//     auto loaded = engine::hotload::Runtime::Shared().LoadModule(bytes, assetPath);
//     if (!loaded) engine::Log::Error(loaded.error);
//     if (Runtime::Shared().RegisterMetadata(metaBytes) != MetadataStatus::Ok) { ... }

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/hotload/Metadata.h"

namespace engine::hotload {

// A loaded module.
class Module {
public:
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    // The name the module gives itself ("Corvid.Nebo.Hotfix").
    const std::string& name() const { return m_name; }
    // What the caller said the bytes were (an asset path); for log lines.
    const std::string& source() const { return m_source; }
    // The classes it registered, in registration order.
    std::vector<const TypeInfo*> types() const;
    // The length of the bytes it was loaded from.
    std::size_t size() const { return m_size; }
    // Whether it was loaded from exactly `bytes`: they are compared with its memory file, so a
    // caller that meets a module's bytes again can tell without keeping a copy or a digest.
    bool HasBytes(std::span<const std::uint8_t> bytes) const;

private:
    friend class Runtime;
    Module() = default;

    std::string m_name;
    std::string m_source;
    int m_fd = -1;  // the memory file, open for the life of the process
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<TypeRegistration>> m_registrations;
};

struct ModuleLoadResult {
    const Module* module = nullptr;  // none on failure
    std::string error;               // why it failed; empty on success

    explicit operator bool() const { return module != nullptr; }
};

class Runtime {
public:
    Runtime();
    // Unregisters the classes of its modules (see above); the modules stay mapped.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The process's runtime; never destroyed.
    static Runtime& Shared();

    // ---- Modules ------------------------------------------------------------------------------
    // Loads a module from the bytes of a shared object. `source` names them in messages and in
    // the memory file's name. Fails (with the reason in `error`) when the bytes are not a loadable
    // shared object for this program, when they lack the entry function, when the entry's API
    // version or build tag differs from the program's, when a module of the same name is loaded,
    // or when one of its classes cannot be registered.
    ModuleLoadResult LoadModule(std::span<const std::uint8_t> bytes, std::string_view source);
    const Module* FindModule(std::string_view name) const;
    std::vector<const Module*> modules() const;

    // ---- Metadata -----------------------------------------------------------------------------
    // Validates a metadata file (Metadata.h) and records it under its module name. Registering
    // the same file again is Ok (a retried update does that); different content for a module that
    // already has metadata is a Conflict and keeps the first.
    MetadataStatus RegisterMetadata(std::span<const std::uint8_t> bytes);
    const Metadata* FindMetadata(std::string_view moduleName) const;

private:
    std::vector<std::unique_ptr<Module>> m_modules;
    std::vector<std::unique_ptr<Metadata>> m_metadata;  // by pointer: FindMetadata's stay valid
};

}  // namespace engine::hotload
