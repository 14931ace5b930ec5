/*
 * Decides whether WebKit draws pages with accelerated compositing. `observe` gathers the
 * environment and the render nodes into a `Facts`, `choose` turns that into a `Choice` with its
 * reason, and `describe` words it as one line. `choose` looks at nothing but its argument, so
 * made-up facts can exercise its branches without a matching machine.
 */
#include "core/rendering.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "core/text.hpp"

namespace pellmora::rendering {
namespace fs = std::filesystem;
namespace {

// Drops whitespace anywhere in the text, not just at the ends: " Al Ways" becomes "always". The
// casts matter because the cctype functions are undefined for negative char values.
std::string lower(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// WebKit reads its switch as on when it is set to anything but "0", even to nothing.
bool webkit_switch(const char* value) {
  return value && std::string_view(value) != "0";
}

// Mesa reads its booleans as on for "1", "true", "yes" and "y".
bool mesa_switch(const char* value) {
  const std::string v = lower(value ? value : "");
  return v == "1" || v == "true" || v == "yes" || v == "y";
}

// Kernel drivers that give a render node without a GPU behind it.
bool is_gpu_driver(const std::string& driver) {
  static constexpr std::array<std::string_view, 2> kVirtual = {"vgem", "vkms"};
  return std::find(kVirtual.begin(), kVirtual.end(), driver) == kVirtual.end();
}

} // namespace

// The first rule that applies decides, so the order of the blocks is the order of precedence.
Choice choose(const Facts& facts) {
  Choice choice;
  std::string asked = facts.asked ? lower(*facts.asked) : std::string("auto");
  if (asked != "auto" && asked != "always" && asked != "never") {
    // An override set to an empty string lands here too. The warning quotes the raw value, before
    // `lower` changed it.
    choice.warning =
        pellmora::fill("{} is \"{}\"; it takes always, never or auto, so it was left to the "
                       "machine.",
                       kOverride, *facts.asked);
    asked = "auto";
  }
  // WebKit's own switch wins over anything set here.
  if (facts.compositing_disabled) {
    choice.acceleration = Acceleration::Never;
    choice.why = "WEBKIT_DISABLE_COMPOSITING_MODE is set";
    return choice;
  }
  if (asked != "auto") {
    choice.acceleration = asked == "always" ? Acceleration::Always : Acceleration::Never;
    choice.why = pellmora::fill("{}={}", kOverride, asked);
    return choice;
  }
  if (facts.software_gl) {
    choice.acceleration = Acceleration::Never;
    choice.why = "software GL is asked for";
    return choice;
  }
  for (const auto& driver : facts.render_nodes) {
    if (is_gpu_driver(driver)) {
      choice.acceleration = Acceleration::Always;
      choice.why = driver.empty() ? "a GPU render node" : pellmora::fill("GPU: {}", driver);
      return choice;
    }
  }
  choice.acceleration = Acceleration::Never;
  choice.why = "no GPU render node";
  return choice;
}

Facts observe(const fs::path& dev, const fs::path& sys) {
  Facts facts;
  if (const char* asked = std::getenv(kOverride))
    facts.asked = asked;
  facts.compositing_disabled = webkit_switch(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"));
  const std::string gallium =
      lower(std::getenv("GALLIUM_DRIVER") ? std::getenv("GALLIUM_DRIVER") : "");
  facts.software_gl = mesa_switch(std::getenv("LIBGL_ALWAYS_SOFTWARE")) || gallium == "llvmpipe" ||
                      gallium == "softpipe" || gallium == "swrast";

  std::error_code error;
  // With the error code, a missing directory gives an empty range instead of an exception; no
  // nodes then means no acceleration.
  for (const auto& entry : fs::directory_iterator(dev, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("renderD"))
      continue;
    // A node this process can't open (a container without the GPU passed in) is no GPU.
    if (::access(entry.path().c_str(), R_OK | W_OK) != 0)
      continue;
    std::error_code unreadable;
    // The link's last component is the driver: a target ending in "drivers/i915" gives "i915". If
    // the link can't be read, the node is still kept, with an empty name.
    const fs::path driver = fs::read_symlink(sys / name / "device" / "driver", unreadable);
    facts.render_nodes.push_back(unreadable ? std::string() : driver.filename().string());
  }
  // Directory order is unspecified; sorting keeps the driver named in the reason the same between
  // runs.
  std::sort(facts.render_nodes.begin(), facts.render_nodes.end());
  return facts;
}

std::string describe(const Choice& choice) {
  return pellmora::fill("rendering {} accelerated compositing ({})",
                        choice.acceleration == Acceleration::Always ? "with" : "without",
                        choice.why);
}

} // namespace pellmora::rendering
