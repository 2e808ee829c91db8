#pragma once
// What a hot-update module writes to be loadable.
//
// A module is a shared object built with the same compiler and flags as the program, from the
// program's public headers only; it links no engine library, because the engine's code and state
// (the type registry, the log, the scenes) must be the program's own, which exports them
// (`stg_hotload_host` in engine/hotload/CMakeLists.txt). The module exports one entry function
// with a fixed name; the loader reads the module's name and build tag from it, checks them, and
// only then asks the module to register its classes, so that an incompatible module never touches
// the registry:
//
//     static void RegisterTypes(engine::hotload::ModuleTypes& types) {
//         types.Add(engine::TypeBuilder<CorvidGame, engine::Component>("Corvid.Nebo.CorvidGame"));
//     }
//     STG_HOTLOAD_MODULE("Corvid.Nebo.Hotfix", RegisterTypes);
//
// Classes of a module do not use STG_REGISTER_TYPE: that registers while the module's statics
// start, before the loader has checked anything.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace engine::hotload {

// Raised whenever ModuleEntry or ModuleTypes change shape.
inline constexpr std::uint32_t kModuleApiVersion = 1;

// The name of the entry function every module exports.
inline constexpr const char* kModuleEntryName = "StgHotloadModuleEntry";

// Compiler, its version and the sanitizer: a module must match the program on all three, since
// they share classes, allocations and exceptions across the boundary.
#if defined(__SANITIZE_ADDRESS__)
#define STG_HOTLOAD_SANITIZER " address"
#elif defined(__SANITIZE_THREAD__)
#define STG_HOTLOAD_SANITIZER " thread"
#else
#define STG_HOTLOAD_SANITIZER ""
#endif
#define STG_HOTLOAD_BUILD_TAG __VERSION__ STG_HOTLOAD_SANITIZER

// Collects the registrations a module makes. The loader keeps them for as long as the module's
// classes may be named; a registration the registry refuses (its name or C++ type is taken) makes
// the loader reject the whole module.
class ModuleTypes {
public:
    template <class T, class B>
    void Add(TypeBuilder<T, B>&& builder) {
        m_registrations.push_back(std::make_unique<TypeRegistration>(std::move(builder).Build()));
    }

    // For the loader.
    std::vector<std::unique_ptr<TypeRegistration>> Take() && { return std::move(m_registrations); }

private:
    std::vector<std::unique_ptr<TypeRegistration>> m_registrations;
};

// What the entry function returns. `apiVersion` stays the first member in every version, so that
// the loader can read it from any module.
struct ModuleEntry {
    std::uint32_t apiVersion;
    const char* buildTag;
    const char* name;
    void (*registerTypes)(ModuleTypes& types);
};

using ModuleEntryFunction = const ModuleEntry* (*)();

}  // namespace engine::hotload

// Defines the module's entry function. NAME: the module's name (unique among loaded modules);
// REGISTER: a function `void (engine::hotload::ModuleTypes&)`. Use once per module, at namespace
// scope.
#define STG_HOTLOAD_MODULE(NAME, REGISTER)                                                        \
    extern "C" __attribute__((visibility("default"))) const ::engine::hotload::ModuleEntry*       \
    StgHotloadModuleEntry() {                                                                     \
        static const ::engine::hotload::ModuleEntry entry{::engine::hotload::kModuleApiVersion,   \
                                                          STG_HOTLOAD_BUILD_TAG, NAME, REGISTER}; \
        return &entry;                                                                            \
    }
