#pragma once
// The user's folders as pages ask for them.
//
// Page command ("plugin:path|<command>"):
//   home_dir  -> the home folder, as text

#include <optional>
#include <string>

#include "core/result.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::home {

// $HOME when it is set and not empty, else the home folder of the user's account entry.
result<std::string> choose(const std::optional<std::string>& env_home,
                           const std::optional<std::string>& account_home);

// The home folder of the user running the program.
result<std::string> home_dir();

class PathPlugin : public layer::Plugin {
public:
  std::string name() const override { return "path"; }
  bool handle(layer::App& app, layer::Invocation&& call) override;
};

} // namespace pellmora::plugins::home
