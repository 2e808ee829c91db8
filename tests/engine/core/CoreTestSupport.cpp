/*
 * Registers the two shared test components with the engine under their type names.
 */
#include "CoreTestSupport.h"

#include "engine/core/TypeInfo.h"

namespace coretest {}  // namespace coretest

STG_REGISTER_TYPE(coretest::Tracer, engine::Component, "coretest.Tracer");
STG_REGISTER_TYPE(coretest::Counter, engine::Component, "coretest.Counter");
