#pragma once
// The text of an exception for the UI objects' error lines: its class and its message.

#include <exception>
#include <string>

namespace LumoFramework::detail {

// "<class>: <message>"; "unknown exception" for one that is no std::exception.
std::string FullExceptionText(const std::exception_ptr& error);

}  // namespace LumoFramework::detail
