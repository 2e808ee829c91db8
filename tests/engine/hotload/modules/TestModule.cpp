// A small hot-update module for the loader's tests. The CMake file builds it several times with
// different names and classes; every variant says what it is through log lines, because the tests
// must not see its classes' definitions (they would bind the module's code to the test's own).
//
//   TEST_MODULE_NAME     the module's name
//   TEST_MODULE_CLASSES  the prefix of its classes' registered names
//   TEST_MODULE_NS       the C++ namespace of its classes (unique per variant)
//   TEST_MODULE_API      when defined, the entry is written by hand with this API version and
//                        the build tag TEST_MODULE_TAG (the program's when not defined)
//   TEST_MODULE_EXTRA    when defined, one more class registered under exactly this name
//   TEST_MODULE_NO_ENTRY when defined, the module exports no entry at all
//   TEST_MODULE_UNRESOLVED when defined, it needs a function that nothing defines
//   TEST_MODULE_THROWING_ENTRY when defined, its entry function throws
//   TEST_MODULE_THROWING_REGISTRATION when defined, its registration throws a plain value

#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/hotload/ModuleApi.h"
#include "engine/templates/FieldVisitor.h"

#ifdef TEST_MODULE_UNRESOLVED
void FunctionThatNothingDefines();
#endif

namespace TEST_MODULE_NS {

// Logs its start and each call of its named method, with its stored greeting.
class Greeter : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Greeting", m_Greeting);
    }
    void Start() override {
        engine::Log::Info(std::string(TEST_MODULE_CLASSES ".Greeter started on ") +
                          sceneObject()->name());
#ifdef TEST_MODULE_UNRESOLVED
        FunctionThatNothingDefines();
#endif
    }
    void Greet() {
        engine::Log::Info(TEST_MODULE_CLASSES ".Greeter greets " + name() + ": " + m_Greeting);
    }

private:
    std::string m_Greeting = "hello";
};

// Counts its updates and reports the count when its object is destroyed.
class Counter : public engine::Component {
public:
    void Update() override { ++m_updates; }
    void OnDestroy() override {
        engine::Log::Info(TEST_MODULE_CLASSES ".Counter updated " + std::to_string(m_updates));
    }

private:
    int m_updates = 0;
};

// A plain class (not a component): modules register UI classes of this kind.
class Settings {
public:
    virtual ~Settings() = default;
};

#ifdef TEST_MODULE_EXTRA
class Extra {};
#endif

void RegisterTypes(engine::hotload::ModuleTypes& types) {
    types.Add(engine::TypeBuilder<Greeter, engine::Component>(TEST_MODULE_CLASSES ".Greeter")
                  .Method("Greet", &Greeter::Greet));
    types.Add(engine::TypeBuilder<Counter, engine::Component>(TEST_MODULE_CLASSES ".Counter"));
    types.Add(engine::TypeBuilder<Settings, void>(TEST_MODULE_CLASSES ".Settings"));
#ifdef TEST_MODULE_EXTRA
    types.Add(engine::TypeBuilder<Extra, void>(TEST_MODULE_EXTRA));
#endif
#ifdef TEST_MODULE_THROWING_REGISTRATION
    throw 7;
#endif
}

}  // namespace TEST_MODULE_NS

#if defined(TEST_MODULE_THROWING_ENTRY)
extern "C" __attribute__((visibility("default"))) const engine::hotload::ModuleEntry*
StgHotloadModuleEntry() {
    throw std::runtime_error("the entry refuses to answer");
}
#elif defined(TEST_MODULE_NO_ENTRY)
// Keeps the registration function used, so that the variant differs only in its entry.
extern "C" __attribute__((visibility("default"))) void* NotTheEntry() {
    return reinterpret_cast<void*>(&TEST_MODULE_NS::RegisterTypes);
}
#elif defined(TEST_MODULE_API)
#ifndef TEST_MODULE_TAG
#define TEST_MODULE_TAG STG_HOTLOAD_BUILD_TAG
#endif
extern "C" __attribute__((visibility("default"))) const engine::hotload::ModuleEntry*
StgHotloadModuleEntry() {
    static const engine::hotload::ModuleEntry entry{
        TEST_MODULE_API, TEST_MODULE_TAG, TEST_MODULE_NAME, &TEST_MODULE_NS::RegisterTypes};
    return &entry;
}
#else
STG_HOTLOAD_MODULE(TEST_MODULE_NAME, &TEST_MODULE_NS::RegisterTypes)
#endif
