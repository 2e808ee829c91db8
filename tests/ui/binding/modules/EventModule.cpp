// A hot-update module that brings an event class of its own: events of a 64-bit signed and a
// 64-bit unsigned parameter, which the framework does not register.

#include <cstdint>

#include "engine/hotload/ModuleApi.h"
#include "ui/binding/UIEventRegistry.h"

namespace {

void RegisterTypes(engine::hotload::ModuleTypes&) {
    // Kept for as long as the module is loaded, which is the rest of the process.
    static const LumoBind::UIEventClassRegistration<std::int64_t, std::uint64_t> scoreChanged;
}

}  // namespace

STG_HOTLOAD_MODULE("Test.UIEvents", RegisterTypes);
