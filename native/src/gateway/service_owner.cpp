/*
 * Keeps one process-wide decision in an atomic number, so threads can read it without a lock, and
 * holds the rule that works out its value.
 */
#include "gateway/service_owner.hpp"

#include <atomic>
#include <vector>

#include "shell/paths.hpp"

namespace pellmora {
namespace {

// 0: not decided, 1: false, 2: true. Set once with a compare-and-swap.
std::atomic<int> g_manages{0};

} // namespace

void set_manages_service(bool value) {
  // The swap succeeds only from 0, so after a first call with true a later false leaves 2 in
  // place.
  int expected = 0;
  g_manages.compare_exchange_strong(expected, value ? 2 : 1);
}

bool manages_service() {
  return g_manages.load() == 2;
}

void reset_manages_service_for_tests() {
  g_manages.store(0);
}

bool decide_manages_service(std::optional<std::string> env_value,
                            std::optional<std::filesystem::path> exe, std::string_view identifier) {
  if (env_value && *env_value == "1")
    return true;
  if (!exe)
    return false;
  if (identifier != paths::kIdentifier)
    return false;
  std::vector<std::string> parts;
  for (const auto& part : *exe)
    parts.push_back(part.string());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] != "target")
      continue;
    // Looks one and two parts below "target": in /w/target/x/debug/app, "debug" is the second, so
    // the answer is false.
    for (std::size_t k = i + 1; k <= i + 2 && k < parts.size(); ++k) {
      if (parts[k] == "release" || parts[k] == "debug")
        return false;
    }
  }
  return true;
}

} // namespace pellmora
