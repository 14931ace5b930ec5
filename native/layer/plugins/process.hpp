#pragma once
// This process's command line, and starting a program that outlives us (a restart).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace pellmora::plugins::process {

// The running executable, or nothing when it cannot be determined.
std::optional<std::filesystem::path> executable();

// The command line this process was started with, program name first.
std::vector<std::string> arguments();

// Starts `program` with `argv` (argv[0] included) detached from this process: it is not
// our child to reap, and it inherits no descriptors beyond the standard three.
result<> spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& argv);

} // namespace pellmora::plugins::process
