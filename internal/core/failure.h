// The words for a failure that arrived as an exception (out of memory, a
// library's own exception), for the few places that turn one into a
// message: the entry point of the batch runs and the background tasks of
// the window. Everywhere else failures are error values.
#pragma once

#include <exception>
#include <string>

namespace core {

// "out of memory" for std::bad_alloc and std::length_error (a size beyond
// what can be held), the system's words for std::system_error, "unexpected
// failure: " and the text of any other std::exception, "unexpected
// failure" for anything else.
std::string DescribeException(const std::exception_ptr& e);

}  // namespace core
