#pragma once
// How WebKit draws the program's pages. Accelerated compositing pays on a real GPU; where the
// only GL is software (llvmpipe under Xvfb, a virtual machine without a GPU) it costs more
// than painting on the CPU. The choice is made once, before the first web view, from what
// the machine offers, and can be forced through the environment.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellmora::rendering {

// The environment variable that forces the choice: "always", "never" or "auto".
inline constexpr const char* kOverride = "PELLMORA_HARDWARE_ACCELERATION";
// When set to "1", the choice is written to standard error (benchmarks say their mode).
inline constexpr const char* kReport = "PELLMORA_REPORT_RENDERING";

enum class Acceleration { Always, Never };

// What the choice is made from.
struct Facts {
  std::optional<std::string> asked;  // the override's value, if set
  bool compositing_disabled = false; // WebKit's own WEBKIT_DISABLE_COMPOSITING_MODE is on
  bool software_gl = false;          // Mesa is told to use its software renderer
  // The kernel driver behind each DRM render node this process may open ("" when unknown).
  std::vector<std::string> render_nodes;
};

struct Choice {
  Acceleration acceleration = Acceleration::Always;
  std::string why;
  // An override that couldn't be read, in plain words; the choice is then made as for "auto".
  std::optional<std::string> warning;
};

Choice choose(const Facts& facts);

// Reads the environment and the render nodes in `dev` (/dev/dri), their drivers from `sys`
// (/sys/class/drm).
Facts observe(const std::filesystem::path& dev = "/dev/dri",
              const std::filesystem::path& sys = "/sys/class/drm");

// One line for standard error, e.g. "rendering with accelerated compositing (GPU: i915)".
std::string describe(const Choice& choice);

} // namespace pellmora::rendering
