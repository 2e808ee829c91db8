/*
 * Keeps the list of event classes that can be created from a list of parameter types. The built-in
 * classes enter when the registry is first used; registration objects add theirs and take them
 * away by owner address. The four public functions work on one shared registry under its mutex.
 */
#include "ui/binding/UIEventRegistry.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"

namespace LumoBind {

namespace {

template <UIEventParam... P>
std::unique_ptr<UIEventBase> Make() {
    return std::make_unique<UIEvent<P...>>();
}

struct Entry {
    const void* owner;  // none for the built-in classes
    std::vector<EUIEventParamType> types;
    // A plain function pointer into the code that registered it, so the entry must be removed
    // before that code is unloaded.
    UIEventClassRegistry::Factory factory;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;  // later registrations after earlier ones

    // Needs no lock: it runs inside the static initialisation in TheRegistry, before a caller can
    // reach the mutex.
    Registry() {
        BuiltIn<>();
        BuiltIn<std::int32_t>();
        BuiltIn<std::string>();
        BuiltIn<engine::Value>();
        BuiltIn<float>();
        BuiltIn<bool>();
        BuiltIn<engine::SceneObject*, bool>();
    }

    template <UIEventParam... P>
    void BuiltIn() {
        const auto& types = UIEvent<P...>::kParamTypes;
        entries.push_back({nullptr, {types.begin(), types.end()}, &Make<P...>});
    }

    // The caller must hold the mutex. The search runs from the newest entry back, so a module's
    // {Int} hides the built-in one until it is removed. Length and order both count: {Int} does
    // not match {Int, String}.
    UIEventClassRegistry::Factory Find(std::span<const EUIEventParamType> types) {
        const auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& e) {
            return std::equal(e.types.begin(), e.types.end(), types.begin(), types.end());
        });
        return found == entries.rend() ? nullptr : found->factory;
    }
};

// Never destroyed: registrations of other static objects may end after it would have.
Registry& TheRegistry() {
    static auto* registry = new Registry();
    return *registry;
}

}  // namespace

std::unique_ptr<UIEventBase> UIEventClassRegistry::Create(
    std::span<const EUIEventParamType> types) {
    // Only the lookup is locked. The factory runs after the lock is released, so an event's
    // constructor does not execute under the non-recursive mutex.
    Factory factory = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        factory = registry.Find(types);
    }
    return factory != nullptr ? factory() : nullptr;
}

bool UIEventClassRegistry::IsRegistered(std::span<const EUIEventParamType> types) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.Find(types) != nullptr;
}

void UIEventClassRegistry::Add(const void* owner, std::span<const EUIEventParamType> types,
                               Factory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // The types are copied, so the caller's span need only last for this call. Duplicates are
    // kept, which lets an earlier registration take over again.
    registry.entries.push_back({owner, {types.begin(), types.end()}, factory});
}

void UIEventClassRegistry::Remove(const void* owner) {
    if (owner == nullptr) return;  // the built-in classes stay
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Erasing keeps the order of the remaining entries, on which the newest-first search relies.
    std::erase_if(registry.entries, [owner](const Entry& e) { return e.owner == owner; });
}

}  // namespace LumoBind
