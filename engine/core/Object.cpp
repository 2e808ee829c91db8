#include "engine/core/Object.h"

#include <cxxabi.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace engine {
namespace {

// The object table: fixed-size chunks that are never moved or freed, so a handle resolves without
// a lock. A slot's generation is odd while an object lives in it and even while it is free.
constexpr std::uint32_t kChunkBits = 12;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
constexpr std::uint32_t kMaxChunks = 1u << 12;

struct Slot {
    std::atomic<std::uint32_t> generation{0};
    std::atomic<Object*> object{nullptr};
};

struct ObjectTable {
    std::mutex mutex;
    std::array<std::atomic<Slot*>, kMaxChunks> chunks{};
    std::uint32_t used = 1;  // slot 0 stays empty: the default handle names nothing
    std::vector<std::uint32_t> freeSlots;

    ObjectHandle Acquire(Object* object) {
        std::lock_guard lock(mutex);
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            if (used >= kChunkSize * kMaxChunks) {
                Log::Error("Object table is full; the new object gets no handle");
                return {};
            }
            index = used++;
            auto& chunk = chunks[index >> kChunkBits];
            if (chunk.load(std::memory_order_relaxed) == nullptr) {
                chunk.store(new Slot[kChunkSize], std::memory_order_release);
            }
        }
        Slot& slot = SlotAt(index);
        slot.object.store(object, std::memory_order_relaxed);
        const std::uint32_t generation = slot.generation.load(std::memory_order_relaxed) + 1;
        slot.generation.store(generation, std::memory_order_release);
        return {index, generation};
    }

    void Release(ObjectHandle handle) {
        if (handle.index == 0) return;
        std::lock_guard lock(mutex);
        Slot& slot = SlotAt(handle.index);
        slot.generation.store(handle.generation + 1, std::memory_order_release);
        slot.object.store(nullptr, std::memory_order_relaxed);
        freeSlots.push_back(handle.index);
    }

    Slot& SlotAt(std::uint32_t index) {
        return chunks[index >> kChunkBits].load(
            std::memory_order_acquire)[index & (kChunkSize - 1)];
    }
};

// Never destroyed: objects in static storage may be released during static destruction.
ObjectTable& Table() {
    static auto* table = new ObjectTable();
    return *table;
}

}  // namespace

namespace detail {

Object* ResolveHandle(ObjectHandle handle) noexcept {
    if (handle.index == 0) return nullptr;
    const std::uint32_t chunkIndex = handle.index >> kChunkBits;
    if (chunkIndex >= kMaxChunks) return nullptr;
    Slot* chunk = Table().chunks[chunkIndex].load(std::memory_order_acquire);
    if (chunk == nullptr) return nullptr;
    Slot& slot = chunk[handle.index & (kChunkSize - 1)];
    if (slot.generation.load(std::memory_order_acquire) != handle.generation) return nullptr;
    return slot.object.load(std::memory_order_relaxed);
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace detail

Object::Object(std::string name) : m_name(std::move(name)), m_handle(Table().Acquire(this)) {}

Object::~Object() {
    Table().Release(m_handle);
}

const TypeInfo* Object::GetType() const {
    return TypeInfo::Of(typeid(*this));
}

std::string Object::TypeName() const {
    if (const TypeInfo* type = GetType()) return type->name();
    return detail::DemangledName(typeid(*this).name());
}

void Object::Destroy(Object* object) {
    if (object != nullptr) object->RequestDestroy(false);
}

void Object::DestroyImmediate(Object* object) {
    if (object != nullptr) object->RequestDestroy(true);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (object != nullptr) object->RequestKeepOnLoad();
}

void Object::RequestDestroy(bool) {
    Log::Error("Destroy: \"" + name() + "\" (" + TypeName() +
               ") is an asset; its owner releases it");
}

void Object::RequestKeepOnLoad() {
    Log::Warning("DontDestroyOnLoad: \"" + name() + "\" (" + TypeName() +
                 ") is not a scene object; nothing to keep");
}

STG_REGISTER_TYPE(engine::Object, void, "engine.Object");

}  // namespace engine
