/*
 * Runs component methods looked up by name in the component's registered type. DeliverMessage
 * turns an object name into a scene object and hands over to SendMessage, which passes the text to
 * that object's components, while InvokeMethod calls one given component. The calls go through
 * Guarded, so a method that throws is logged and its caller carries on. The boolean results
 * therefore tell whether a method was found, not whether it ran to its end.
 */
#include "engine/core/Messages.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/detail/LifeCycle.h"

namespace engine {
namespace {

// Runs `call`, logging what it throws against the component. The place named in the line is
// `wherePrefix` then `whereName`, put together only when something is thrown.
template <class F>
void Guarded(Component& component, std::string_view wherePrefix, std::string_view whereName,
             F&& call) {
    // Taken before the call because the method may destroy the component; the handlers below then
    // log without touching it.
    const ObjectHandle handle = component.handle();
    const TypeInfo* type = component.GetType();
    try {
        call();
    } catch (const std::exception& e) {
        // With "message " and "OnHit" the place reads "message OnHit".
        detail::LogComponentException(handle, type, std::string(wherePrefix).append(whereName),
                                      e.what());
    } catch (...) {
        detail::LogComponentException(handle, type, std::string(wherePrefix).append(whereName),
                                      "unknown exception");
    }
}

}  // namespace

bool SendMessage(SceneObject& target, std::string_view methodName, const std::string& text) {
    // The methods may add or remove components; walk a snapshot.
    detail::HandleSnapshot components;
    for (std::size_t i = 0; i < target.componentCount(); ++i) {
        components.Add(target.GetComponentAt(i)->handle());
    }
    bool delivered = false;
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Resolved just before use: a component destroyed by an earlier method gives null and is
        // skipped. The cast holds because only component handles were added.
        auto* component = static_cast<Component*>(components.Get(i));
        if (component == nullptr || component->GetType() == nullptr) continue;
        const TypeInfo::Message* message = component->GetType()->FindMessage(methodName);
        if (message == nullptr) continue;
        // Set before the call, so a method that throws still counts as delivered.
        delivered = true;
        Guarded(*component, "message ", methodName, [&] { message->call(*component, text); });
    }
    if (!delivered) {
        // No method ran, so nothing can have destroyed the target.
        Log::Warning("SendMessage: scene object \"" + target.name() + "\" has no method \"" +
                         std::string(methodName) + "\"; the message is dropped",
                     &target);
    }
    return delivered;
}

bool DeliverMessage(std::string_view objectName, std::string_view methodName,
                    const std::string& text) {
    SceneObject* target = SceneObject::Find(objectName);
    if (target == nullptr) {
        Log::Warning("SendMessage: no active scene object is named \"" + std::string(objectName) +
                     "\"; the message for method \"" + std::string(methodName) + "\" is dropped");
        return false;
    }
    return SendMessage(*target, methodName, text);
}

bool InvokeMethod(Component& component, std::string_view methodName) {
    const TypeInfo* type = component.GetType();
    const TypeInfo::Method* method = type != nullptr ? type->FindMethod(methodName) : nullptr;
    if (method == nullptr) {
        Log::Warning("Invoke: " + component.TypeName() + " on \"" + component.name() +
                         "\" has no method \"" + std::string(methodName) + "\"",
                     &component);
        return false;
    }
    // The empty prefix leaves the bare method name as the logged place.
    Guarded(component, {}, methodName, [&] { method->call(component); });
    // Also reached when the method threw.
    return true;
}

}  // namespace engine
