// A class whose object file nothing refers to: only its registration can bring it in, which the
// whole-archive link of its library guarantees.
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace coretest {

class RegisteredAlone : public engine::Component {};

}  // namespace coretest

STG_REGISTER_TYPE(coretest::RegisteredAlone, engine::Component, "coretest.RegisteredAlone");
