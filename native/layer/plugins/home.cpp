/*
 * Finds the user's home folder and hands it to pages. A non-empty HOME wins; only without one is
 * the account database asked.
 */
#include "layer/plugins/home.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pellmora::plugins::home {
namespace {

std::optional<std::string> account_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system names no limit, so a fixed size stands in.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` still null, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return std::nullopt;
  // pw_dir points into `buffer`, so the text is copied before that goes.
  return std::string(found->pw_dir);
}

} // namespace

result<std::string> choose(const std::optional<std::string>& env_home,
                           const std::optional<std::string>& account_home) {
  // An empty $HOME would make every "~" path relative to wherever the program started.
  if (env_home && !env_home->empty())
    return *env_home;
  if (account_home && !account_home->empty())
    return *account_home;
  return fail("Couldn't find your home folder.");
}

result<std::string> home_dir() {
  const char* env = std::getenv("HOME");
  if (env && *env)
    return std::string(env);
  // HOME is already ruled out here, so choose only has to judge the account's folder.
  return choose(std::nullopt, account_home());
}

bool PathPlugin::handle(layer::App&, layer::Invocation&& call) {
  if (call.command != "home_dir")
    return false;
  auto home = home_dir();
  if (home)
    call.resolve(*home);
  else
    call.reject(home.error());
  return true;
}

} // namespace pellmora::plugins::home
