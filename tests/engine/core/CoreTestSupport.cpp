#include "CoreTestSupport.h"

#include "engine/core/TypeInfo.h"

namespace coretest {

std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

std::vector<std::string> TakeTrace() {
    std::vector<std::string> taken;
    taken.swap(Trace());
    return taken;
}

}  // namespace coretest

STG_REGISTER_TYPE(coretest::Tracer, engine::Component, "coretest.Tracer");
STG_REGISTER_TYPE(coretest::Counter, engine::Component, "coretest.Counter");
