#pragma once
// Keep-awake's Linux layer: the sleep inhibitor and the power-supply reading.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace pellmora::keep_awake::platform {

inline constexpr const char* kPowerSupplyRoot = "/sys/class/power_supply";

// While a Hold exists, one `systemd-inhibit` process (in a process group of its own)
// asks the login manager to keep the computer from idling or sleeping. Dropping the
// Hold kills that whole group and reaps the process.
class Hold {
public:
  // The arguments handed to the program (after its name), in order.
  static std::vector<std::string> arguments(const std::string& why, pid_t self);

  // Starts the inhibitor without waiting for it. `keep_display` is accepted for the
  // other platforms; the command line is the same either way here. `program` is looked
  // up through PATH unless it holds a slash.
  static result<Hold> take(bool keep_display, const std::string& why,
                           const std::string& program = "systemd-inhibit");

  Hold(Hold&& other) noexcept;
  Hold& operator=(Hold&& other) noexcept;
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold();

  // False once the inhibitor has ended by itself (for example refused by the login
  // manager); it is then reaped, with whatever it left in its group.
  bool running();

  pid_t pid() const { return m_pid; }

private:
  explicit Hold(pid_t pid) : m_pid(pid) {}
  void end();

  pid_t m_pid = -1;
};

// The whole content of a regular file; nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// True on battery, false on mains or USB power, nothing when it cannot be told.
std::optional<bool> on_battery(const std::filesystem::path& root = kPowerSupplyRoot);

} // namespace pellmora::keep_awake::platform
