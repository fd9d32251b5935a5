/*
 * Rethrows a stored exception so that catch clauses can sort it by type.
 */
#include "core/failure.h"

#include <new>
#include <stdexcept>
#include <system_error>

namespace core {

std::string DescribeException(const std::exception_ptr& e) {
  try {
    // Requires a non-null e.
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::length_error&) {
    return "out of memory";
  } catch (const std::system_error& s) {
    return s.what();
  } catch (const std::exception& x) {
    // Must come after the handlers above: their types derive from std::exception.
    return std::string("unexpected failure: ") + x.what();
  } catch (...) {
    return "unexpected failure";
  }
}

}  // namespace core
