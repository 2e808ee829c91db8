#pragma once
// The registry of event classes by parameter-type list, from which events are created at run time
// (UIEventBaseHelper::CreatorUIEventBase, and every event read from template data).
//
// C++ makes a class for a list of parameter types only where code names it, so the classes that
// can be created from a stored list are the ones registered here. Built in: the parameterless
// event and the lists the framework's event binds raise with (Int, String, Object, Float, Bool,
// and SceneObject with Bool). Hot-loaded modules and games add theirs with a registration object,
// kept for as long as the class may be created (usually a static in the module's registration
// function):
//
//     static void RegisterTypes(engine::hotload::ModuleTypes& types) {
//         static const LumoBind::UIEventClassRegistration<std::int32_t, std::string> itemPicked;
//         ...
//     }
//
// A list registered twice is created by its latest registration still alive; a registration that
// ends takes only its own entry away. The registry locks itself, since a module's statics may
// start on whichever thread loads it.

#include <memory>
#include <span>
#include <vector>

#include "ui/binding/UIEvent.h"
#include "ui/binding/UIEventParamType.h"

namespace LumoBind {

class UIEventClassRegistry {
public:
    using Factory = std::unique_ptr<UIEventBase> (*)();

    UIEventClassRegistry() = delete;

    // A new event of the class registered for exactly these types (nameless, empty type list);
    // none when no class is registered for them.
    static std::unique_ptr<UIEventBase> Create(std::span<const EUIEventParamType> types);
    static bool IsRegistered(std::span<const EUIEventParamType> types);

    // For UIEventClassRegistration: `owner` names the entry for its removal.
    static void Add(const void* owner, std::span<const EUIEventParamType> types, Factory factory);
    static void Remove(const void* owner);
};

// Registers UIEvent<P...> under its parameter types for as long as it lives.
template <UIEventParam... P>
class UIEventClassRegistration {
public:
    UIEventClassRegistration() {
        UIEventClassRegistry::Add(this, UIEvent<P...>::kParamTypes, &Create);
    }
    ~UIEventClassRegistration() { UIEventClassRegistry::Remove(this); }
    UIEventClassRegistration(const UIEventClassRegistration&) = delete;
    UIEventClassRegistration& operator=(const UIEventClassRegistration&) = delete;

private:
    static std::unique_ptr<UIEventBase> Create() { return std::make_unique<UIEvent<P...>>(); }
};

}  // namespace LumoBind
