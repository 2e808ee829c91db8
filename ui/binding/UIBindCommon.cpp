/*
 * Turns a caught exception into a line in the error log, directly or through a shared handler.
 */
#include "ui/binding/UIBindCommon.h"

namespace LumoBind::detail {

void LogListenerError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LumoFramework::Logger::LogError(e.what());
    } catch (...) {
        LumoFramework::Logger::LogError("unknown exception");
    }
}

const std::function<void(std::exception_ptr)>& LogAndContinue() {
    // Never deleted, so the reference stays valid even during static destruction.
    static const auto* handler = new std::function<void(std::exception_ptr)>(LogListenerError);
    return *handler;
}

}  // namespace LumoBind::detail
