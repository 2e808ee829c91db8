/*
 * Ties the lifetime of engine objects to slots in one shared handle table: the constructor
 * acquires a slot, the destructor releases it, and ResolveHandle leads from a handle back to the
 * object. The static destroy and keep calls ignore null and forward to virtual hooks. The base
 * hooks only log, so a kind of object that supports these requests has to override them.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/detail/HandleTable.h"

namespace engine {
namespace {

using ObjectTable = detail::HandleTable<Object, ObjectHandle>;

// Never destroyed: objects in static storage may be released during static destruction.
ObjectTable& Table() {
    // Built on first use, so objects constructed during static initialization find it ready.
    static auto* table = new ObjectTable();
    return *table;
}

}  // namespace

namespace detail {

Object* ResolveHandle(ObjectHandle handle) noexcept {
    return Table().Resolve(handle);
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    // "N4game5PanelE" becomes "game::Panel"; on failure the mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace detail

Object::Object(std::string name) : m_name(std::move(name)), m_handle(Table().Acquire(this)) {
    if (m_handle.index == 0) Log::Error("Object table is full; the new object gets no handle");
}

Object::~Object() {
    Table().Release(m_handle);
}

const TypeInfo* Object::GetType() const {
    // typeid sees the dynamic type, but inside a constructor or destructor only the class
    // currently being built or torn down.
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
