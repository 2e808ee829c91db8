/*
 * Rethrows a stored exception to read its dynamic class and message, which an exception_ptr does
 * not expose directly; the pointer must not be null.
 */
#include "ui/panels/detail/ExceptionText.h"

#include <typeinfo>

#include "engine/core/Object.h"

namespace LumoFramework::detail {

std::string FullExceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return engine::detail::DemangledName(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace LumoFramework::detail
