#include "engine/hotload/Runtime.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "engine/core/Log.h"
#include "engine/hotload/ModuleApi.h"
#include "engine/hotload/detail/ElfCheck.h"

namespace engine::hotload {
namespace {

// A shared object opened from a memory file.
//
// The memory file is never closed once the dynamic loader has accepted it: the loader recognises
// an object it already holds by its path, so a later memory file that got the same descriptor
// number ("/proc/self/fd/N") would be handed the earlier module instead of its own bytes. A
// rejected module is closed, but its descriptor stays taken too, since the loader may keep an
// object mapped after dlclose.
struct Image {
    void* handle = nullptr;
    int fd = -1;
};

// The memory file's name shows in /proc/<pid>/maps; the kernel allows 249 bytes.
std::string MemoryFileName(std::string_view source) {
    std::string name = "stg-module:";
    name.append(source.substr(0, 200));
    return name;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot write the memory file: ") + std::strerror(errno);
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool OpenImage(std::span<const std::uint8_t> bytes, std::string_view source, Image& image,
               std::string& error) {
    if (std::string why = detail::CheckSharedObject(bytes); !why.empty()) {
        error = "not a shared object for this program: " + why;
        return false;
    }
    const int fd = ::memfd_create(MemoryFileName(source).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = std::string("cannot create a memory file: ") + std::strerror(errno);
        return false;
    }
    if (!WriteAll(fd, bytes, error)) {
        ::close(fd);
        return false;
    }
    // Sealed before the loader maps it: the code that runs, and the bytes HasBytes compares
    // with, are the checked bytes, and nothing can change them afterwards.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        error = std::string("cannot seal the memory file: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        error = std::string("the dynamic loader refused it: ") +
                (why != nullptr ? why : "no reason given");
        // Nothing was mapped, so the descriptor number may be reused safely.
        ::close(fd);
        return false;
    }
    image = {handle, fd};
    return true;
}

ModuleEntryFunction FindEntry(const Image& image) {
    void* symbol = ::dlsym(image.handle, kModuleEntryName);
    ModuleEntryFunction entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));
    return entry;
}

// The text of the exception being handled, for a failure message.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return std::string(": ") + e.what();
    } catch (...) {
        return " (not a std::exception)";
    }
}

// Checks what the entry says before the module may register anything; an empty text when it
// passes, with `entry` set.
std::string CheckEntry(const Image& image, const ModuleEntry*& entry) {
    const ModuleEntryFunction entryFunction = FindEntry(image);
    if (entryFunction == nullptr) {
        return std::string("not a hot-update module: it has no entry function ") + kModuleEntryName;
    }
    // The module's own code: whatever it throws fails the load, never the program.
    try {
        entry = entryFunction();
    } catch (...) {
        return "its entry function threw" + CurrentExceptionText();
    }
    if (entry == nullptr) return "its entry function returned nothing";
    if (entry->apiVersion != kModuleApiVersion) {
        return "built for module API version " + std::to_string(entry->apiVersion) +
               ", this program has version " + std::to_string(kModuleApiVersion);
    }
    const std::string_view buildTag = entry->buildTag != nullptr ? entry->buildTag : "";
    if (buildTag != STG_HOTLOAD_BUILD_TAG) {
        return "built with \"" + std::string(buildTag) + "\", this program with \"" +
               STG_HOTLOAD_BUILD_TAG + "\"";
    }
    if (entry->name == nullptr || !IsValidModuleName(entry->name)) {
        return "its name is empty or not printable ASCII";
    }
    if (entry->registerTypes == nullptr) return "its entry has no registration function";
    return {};
}

std::string Join(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += "\"" + name + "\"";
    }
    return joined;
}

}  // namespace

// ---- Module ---------------------------------------------------------------------------------

Module::~Module() = default;

bool Module::HasBytes(std::span<const std::uint8_t> bytes) const {
    if (bytes.size() != m_size || m_fd < 0) return false;
    std::uint8_t chunk[16 * 1024];
    for (std::size_t offset = 0; offset < bytes.size();) {
        const std::size_t wanted = std::min(sizeof chunk, bytes.size() - offset);
        const ssize_t got = ::pread(m_fd, chunk, wanted, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        const auto read = static_cast<std::size_t>(got);
        if (std::memcmp(chunk, bytes.data() + offset, read) != 0) return false;
        offset += read;
    }
    return true;
}

std::vector<const TypeInfo*> Module::types() const {
    std::vector<const TypeInfo*> types;
    types.reserve(m_registrations.size());
    for (const auto& registration : m_registrations) types.push_back(&registration->type());
    return types;
}

// ---- Runtime --------------------------------------------------------------------------------

Runtime::Runtime() = default;

Runtime::~Runtime() = default;

Runtime& Runtime::Shared() {
    // Never destroyed: modules are never unloaded, and objects of their classes may outlive
    // every static.
    static auto* runtime = new Runtime();
    return *runtime;
}

ModuleLoadResult Runtime::LoadModule(std::span<const std::uint8_t> bytes, std::string_view source) {
    Image image;
    std::string error;
    if (!OpenImage(bytes, source, image, error)) return {nullptr, std::move(error)};

    const auto reject = [&image](std::string why) {
        ::dlclose(image.handle);
        return ModuleLoadResult{nullptr, std::move(why)};
    };
    const ModuleEntry* entry = nullptr;
    if (error = CheckEntry(image, entry); !error.empty()) return reject(std::move(error));
    if (FindModule(entry->name) != nullptr) {
        return reject("a module named \"" + std::string(entry->name) + "\" is already loaded");
    }

    std::vector<std::unique_ptr<TypeRegistration>> registrations;
    try {
        ModuleTypes types;
        entry->registerTypes(types);
        registrations = std::move(types).Take();
    } catch (...) {
        error = "its class registration threw" + CurrentExceptionText();
    }
    if (error.empty()) {
        std::vector<std::string> refused;
        for (const auto& registration : registrations) {
            if (!registration->registered())
                refused.push_back(registration->type().qualifiedName());
        }
        if (!refused.empty()) error = "classes already registered elsewhere: " + Join(refused);
    }
    if (!error.empty()) {
        // The registrations hold the module's code (factories, methods): gone before it is.
        registrations.clear();
        return reject(std::move(error));
    }

    auto module = std::unique_ptr<Module>(new Module());
    module->m_name = entry->name;
    module->m_source = std::string(source);
    module->m_fd = image.fd;
    module->m_size = bytes.size();
    module->m_registrations = std::move(registrations);
    const std::size_t classes = module->m_registrations.size();
    Log::Info("Hot-update module \"" + module->m_name + "\" loaded from " + module->m_source +
              ": " + std::to_string(classes) + (classes == 1 ? " class" : " classes"));
    m_modules.push_back(std::move(module));
    return {m_modules.back().get(), {}};
}

const Module* Runtime::FindModule(std::string_view name) const {
    for (const auto& module : m_modules) {
        if (module->name() == name) return module.get();
    }
    return nullptr;
}

std::vector<const Module*> Runtime::modules() const {
    std::vector<const Module*> all;
    all.reserve(m_modules.size());
    for (const auto& module : m_modules) all.push_back(module.get());
    return all;
}

MetadataStatus Runtime::RegisterMetadata(std::span<const std::uint8_t> bytes) {
    auto parsed = std::make_unique<Metadata>();
    const MetadataStatus status = ParseMetadata(bytes, *parsed);
    if (status != MetadataStatus::Ok) return status;
    for (const auto& recorded : m_metadata) {
        if (recorded->moduleName == parsed->moduleName) {
            return recorded->checksum == parsed->checksum ? MetadataStatus::Ok
                                                          : MetadataStatus::Conflict;
        }
    }
    m_metadata.push_back(std::move(parsed));
    return MetadataStatus::Ok;
}

const Metadata* Runtime::FindMetadata(std::string_view moduleName) const {
    for (const auto& recorded : m_metadata) {
        if (recorded->moduleName == moduleName) return recorded.get();
    }
    return nullptr;
}

}  // namespace engine::hotload
