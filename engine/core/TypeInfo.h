#pragma once
// TypeInfo: the engine's registry of classes that can be named at run time.
//
// A registered class has a qualified name ("LumoFramework.PanelMgr"; the simple name is the part
// after the last dot), a base type, a factory when it has a public default constructor, and named
// methods that the engine calls by name: messages (one string argument, delivered by the
// send-message facility) and zero-argument methods (invoked by name, for example after a delay).
// Templates create components by type name, and `IsSubclassOf` answers "is this a kind of that".
//
// A class registers with one line in its source file:
//
//     STG_REGISTER_TYPE(NeboZenkoSDK_Common::MessageManager, engine::Component,
//                       "NeboZenkoSDK_Common.MessageManager",
//                       .Message("ZenkoToNebo", &MessageManager::ZenkoToNebo)
//                       .Method("Init", &MessageManager::Init));
//
// The line makes a static TypeRegistration: registered when the object file's statics start (the
// program's, or a hot-loaded module's when it is loaded), unregistered when they end (the module
// is unloaded). A static library whose classes may be created only by name is linked whole, so
// that the linker keeps its registrations (docs/types.md).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class Object;
class Component;

namespace detail {
// Which per-frame hooks a component class overrides; the frame loop calls only those.
enum ComponentHooks : std::uint8_t {
    kNoHooks = 0,
    kHookUpdate = 1,
    kHookLateUpdate = 2,
    kHookFixedUpdate = 4,
    kAllHooks = 7,
};

// A class that does not declare the hook names the base's function, so `&T::Update` has the
// base's member type. When the name cannot be taken (the override is protected or private, or
// overloaded) the hook is assumed present: never skipped by mistake.
template <class T>
constexpr std::uint8_t ComponentHooksOf() {
    std::uint8_t hooks = kNoHooks;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
                  }) {
        hooks |= kHookUpdate;
    }
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
                  }) {
        hooks |= kHookLateUpdate;
    }
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
                  }) {
        hooks |= kHookFixedUpdate;
    }
    return hooks;
}
}  // namespace detail

class TypeInfo {
public:
    // A zero-argument method callable by name.
    struct Method {
        std::string name;
        std::function<void(Object&)> call;
    };
    // A message method: one string argument.
    struct Message {
        std::string name;
        std::function<void(Object&, const std::string&)> call;
    };

    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;
    TypeInfo(TypeInfo&&) = default;

    // ---- Names and ancestry -------------------------------------------------------------------
    const std::string& name() const { return m_name; }
    const std::string& qualifiedName() const { return m_qualifiedName; }
    std::type_index cppType() const { return m_cppType; }
    // The registered base type, or none for a root (or a base that is not registered).
    const TypeInfo* base() const;
    // True when `other` is a proper ancestor of this type (not the type itself).
    bool IsSubclassOf(const TypeInfo& other) const;
    // True for the type itself or any subclass of it.
    bool Is(const TypeInfo& other) const { return this == &other || IsSubclassOf(other); }
    bool isComponent() const { return m_isComponent; }

    // ---- Creation -----------------------------------------------------------------------------
    bool CanCreate() const { return m_create != nullptr; }
    // A new instance seen as a `B` (a registered ancestor of this type, or this type); none with a
    // logged error when the type cannot be created or is not a `B`.
    template <class B>
    std::unique_ptr<B> CreateAs() const {
        return std::unique_ptr<B>(static_cast<B*>(CreateUpcast(typeid(B))));
    }

    // ---- Named methods (inherited ones included) ----------------------------------------------
    const Method* FindMethod(std::string_view methodName) const;
    const Message* FindMessage(std::string_view methodName) const;

    // ---- Lookup -------------------------------------------------------------------------------
    // By qualified name, else by simple name when exactly one registered type has it.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Of(const std::type_info& type);
    template <class T>
    static const TypeInfo* Of() {
        return Of(typeid(T));
    }
    // Every registered type, in registration order.
    static std::vector<const TypeInfo*> All();

    // For the frame loop: the per-frame hooks a component of this type overrides.
    std::uint8_t componentHooks() const { return m_hooks; }

    // ---- Stored fields: extension point -------------------------------------------------------
    // Components describe their stored fields with Component::VisitFields (Component.h); the
    // template loader defines the visitor. Nothing is kept here for it.

private:
    template <class T, class B>
    friend class TypeBuilder;
    friend class TypeRegistration;

    TypeInfo(std::string qualifiedName, std::type_index cppType, std::type_index baseType);
    void* CreateUpcast(const std::type_info& target) const;

    std::string m_qualifiedName;
    std::string m_name;
    std::type_index m_cppType;
    std::type_index m_baseType;  // typeid(void) for a root
    void* (*m_create)() = nullptr;
    void* (*m_toBase)(void*) = nullptr;  // this type's pointer to its base's, as void*
    bool m_isComponent = false;
    std::uint8_t m_hooks = detail::kNoHooks;
    std::vector<Method> m_methods;
    std::vector<Message> m_messages;
};

// Builds the TypeInfo of `T`, whose registered base is `B` (void for a root).
template <class T, class B>
class TypeBuilder {
    static_assert(std::is_void_v<B> || std::is_base_of_v<B, T>, "B must be a base of T");

public:
    explicit TypeBuilder(std::string qualifiedName)
        : m_info(std::move(qualifiedName), typeid(T), typeid(B)) {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            m_info.m_create = [] { return static_cast<void*>(new T()); };
        }
        if constexpr (!std::is_void_v<B>) {
            m_info.m_toBase = [](void* self) {
                return static_cast<void*>(static_cast<B*>(static_cast<T*>(self)));
            };
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            m_info.m_isComponent = true;
            m_info.m_hooks = detail::ComponentHooksOf<T>();
        }
    }

    // A zero-argument method (its result, if any, is ignored).
    template <class F>
    requires std::is_member_function_pointer_v<F> && std::is_invocable_v<F, T&> TypeBuilder &&
        Method(std::string methodName, F fn) && {
        static_assert(std::is_base_of_v<Object, T>, "named methods belong to engine objects");
        m_info.m_methods.push_back({std::move(methodName), [fn](Object& self) {
                                        std::invoke(fn, static_cast<T&>(self));
                                    }});
        return std::move(*this);
    }

    // A message method taking the message text.
    template <class F>
    requires std::is_member_function_pointer_v<F> && std::is_invocable_v<F, T&, const std::string&>
        TypeBuilder && Message(std::string methodName, F fn) && {
        static_assert(std::is_base_of_v<Object, T>, "named methods belong to engine objects");
        m_info.m_messages.push_back(
            {std::move(methodName), [fn](Object& self, const std::string& text) {
                 std::invoke(fn, static_cast<T&>(self), text);
             }});
        return std::move(*this);
    }

    TypeInfo Build() && { return std::move(m_info); }

private:
    TypeInfo m_info;
};

// Keeps one type registered for its lifetime. A second registration of the same qualified name
// or C++ type is refused with a logged error and undoes nothing when it ends.
class TypeRegistration {
public:
    explicit TypeRegistration(TypeInfo info);
    template <class T, class B>
    TypeRegistration(TypeBuilder<T, B>&& builder) : TypeRegistration(std::move(builder).Build()) {}
    ~TypeRegistration();
    TypeRegistration(const TypeRegistration&) = delete;
    TypeRegistration& operator=(const TypeRegistration&) = delete;

    bool registered() const { return m_registered; }
    const TypeInfo& type() const { return m_info; }

private:
    TypeInfo m_info;
    bool m_registered = false;
};

}  // namespace engine

#define STG_TYPE_CONCAT_INNER(a, b) a##b
#define STG_TYPE_CONCAT(a, b) STG_TYPE_CONCAT_INNER(a, b)

// Registers class `T` with base `BASE` (void for a root) under `QUALIFIED_NAME`; optional
// `.Method(name, &T::Fn)` and `.Message(name, &T::Fn)` clauses follow. Use at namespace scope in
// the class's source file.
#define STG_REGISTER_TYPE(T, BASE, QUALIFIED_NAME, ...)                                          \
    static const ::engine::TypeRegistration STG_TYPE_CONCAT(stgTypeRegistration_, __COUNTER__) { \
        ::engine::TypeBuilder<T, BASE>(QUALIFIED_NAME) __VA_ARGS__                               \
    }
