/*
 * Keeps one process-wide table of registered types, filled by the TypeRegistration constructor and
 * emptied by its destructor under a single mutex. The table points at the TypeInfo inside each
 * accepted registration, so pointers handed out are valid only while that registration lives. A
 * base is stored as a type_index and looked up at each step, so a derived type may register before
 * its base; ancestry, member lookup and creation follow that chain.
 */
#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<const TypeInfo*> ordered;
    std::unordered_map<std::type_index, const TypeInfo*> byCppType;

    // The caller must hold the mutex, which is not recursive.
    const TypeInfo* ByCppTypeLocked(std::type_index type) const {
        auto it = byCppType.find(type);
        return it == byCppType.end() ? nullptr : it->second;
    }
};

// Never destroyed: registrations in other object files end during static destruction.
Registry& TheRegistry() {
    // Built on first use, so registrations in other source files work in whatever order their
    // statics start.
    static auto* registry = new Registry();
    return *registry;
}

std::string SimpleName(const std::string& qualifiedName) {
    const auto dot = qualifiedName.rfind('.');
    return dot == std::string::npos ? qualifiedName : qualifiedName.substr(dot + 1);
}

}  // namespace

// m_name is cut from the member, not the moved-from parameter; this needs m_qualifiedName declared
// before m_name.
TypeInfo::TypeInfo(std::string qualifiedName, std::type_index cppType, std::type_index baseType)
    : m_qualifiedName(std::move(qualifiedName)),
      m_name(SimpleName(m_qualifiedName)),
      m_cppType(cppType),
      m_baseType(baseType) {}

const TypeInfo* TypeInfo::base() const {
    if (m_baseType == typeid(void)) return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.ByCppTypeLocked(m_baseType);
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
    for (const TypeInfo* type = base(); type != nullptr; type = type->base()) {
        if (type == &other) return true;
    }
    return false;
}

void* TypeInfo::CreateUpcast(const std::type_info& target) const {
    if (m_create == nullptr) {
        Log::Error("TypeInfo: \"" + m_qualifiedName +
                   "\" cannot be created by name (no public "
                   "default constructor, or abstract)");
        return nullptr;
    }
    // Both checks come before m_create, so a refusal leaves no object to free.
    const TypeInfo* targetType = Of(target);
    if (targetType == nullptr || !Is(*targetType)) {
        Log::Error(
            "TypeInfo: \"" + m_qualifiedName + "\" is not a " +
            (targetType ? targetType->qualifiedName() : detail::DemangledName(target.name())));
        return nullptr;
    }
    void* object = m_create();
    // A base part can lie at another address than the whole object, so the void* is adjusted one
    // level at a time. CreateAs then casts it straight to its target type.
    for (const TypeInfo* type = this; type != targetType; type = type->base()) {
        object = type->m_toBase(object);
    }
    return object;
}

// The nearest class wins: a method registered on a derived type hides one of the same name on its
// base.
const TypeInfo::Method* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* type = this; type != nullptr; type = type->base()) {
        for (const Method& method : type->m_methods) {
            if (method.name == methodName) return &method;
        }
    }
    return nullptr;
}

const TypeInfo::Message* TypeInfo::FindMessage(std::string_view methodName) const {
    for (const TypeInfo* type = this; type != nullptr; type = type->base()) {
        for (const Message& message : type->m_messages) {
            if (message.name == methodName) return &message;
        }
    }
    return nullptr;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const TypeInfo* bySimpleName = nullptr;
    int simpleMatches = 0;
    for (const TypeInfo* type : registry.ordered) {
        // A qualified match returns at once, even after several simple matches were counted.
        if (type->m_qualifiedName == name) return type;
        if (type->m_name == name) {
            bySimpleName = type;
            ++simpleMatches;
        }
    }
    // "a.Panel" and "b.Panel" both fit "Panel", so the answer is null, not the first registered.
    if (simpleMatches > 1) {
        Log::Error("TypeInfo: the name \"" + std::string(name) +
                   "\" fits several registered types; use the qualified name");
        return nullptr;
    }
    return bySimpleName;
}

const TypeInfo* TypeInfo::Of(const std::type_info& type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.ByCppTypeLocked(type);
}

std::vector<const TypeInfo*> TypeInfo::All() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.ordered;
}

TypeRegistration::TypeRegistration(TypeInfo info) : m_info(std::move(info)) {
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    const bool nameTaken = std::any_of(
        registry.ordered.begin(), registry.ordered.end(),
        [&](const TypeInfo* t) { return t->qualifiedName() == m_info.qualifiedName(); });
    if (nameTaken || registry.byCppType.count(m_info.cppType()) != 0) {
        lock.unlock();
        Log::Error("TypeInfo: \"" + m_info.qualifiedName() +
                   "\" is already registered; the second registration is ignored");
        return;
    }
    // The table keeps the address of m_info, so a registration must stay in place while it is
    // listed.
    registry.ordered.push_back(&m_info);
    registry.byCppType.emplace(m_info.cppType(), &m_info);
    m_registered = true;
}

TypeRegistration::~TypeRegistration() {
    // A refused registration may share its C++ type with an accepted one, whose map entry the
    // erase by cppType below would remove.
    if (!m_registered) return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.ordered, &m_info);
    registry.byCppType.erase(m_info.cppType());
}

}  // namespace engine
