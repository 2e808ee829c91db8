#pragma once
// Calling component methods by name: messages and named methods.
//
// Components declare these methods in their type registration (TypeInfo.h): messages take one
// string, named methods take nothing. The frame loop delivers the messages queued with
// SendMessageToObject (MainThread.h) through `DeliverMessage`; the same calls serve code that
// wants to reach a method by name at once.

#include <string>
#include <string_view>

namespace engine {

class Component;
class SceneObject;

// Calls the message method `methodName` with `text` on every component of `target` that has
// one, in component order. False, with a logged warning naming the object and the method, when
// no component has it. Exceptions are caught and logged.
bool SendMessage(SceneObject& target, std::string_view methodName, const std::string& text);

// Delivers a queued message: to the first active scene object named `objectName` (see
// SceneObject::Find). A missing object or method is logged as a warning and the text dropped.
bool DeliverMessage(std::string_view objectName, std::string_view methodName,
                    const std::string& text);

// Calls the zero-argument method `methodName` of `component`. False, with a logged warning, when
// its type has no such method. Exceptions are caught and logged.
bool InvokeMethod(Component& component, std::string_view methodName);

}  // namespace engine
