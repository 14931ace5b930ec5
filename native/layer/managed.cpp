/*
 * Stops the process after naming the offending type on standard error.
 */
#include "managed.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace pellmora::layer::detail {

void managed_fault(const char* what, const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::fprintf(stderr, "Pellmora: %s %s\n", what, status == 0 && name ? name : type.name());
  // The demangler returns a malloc'd buffer, or null on failure, which free accepts.
  std::free(name);
  std::abort();
}

} // namespace pellmora::layer::detail
