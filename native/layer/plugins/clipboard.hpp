#pragma once
// The desktop's clipboard (X11 and Wayland through GTK): writing text, and reading a picture
// for pastes the web view can't see (WebKitGTK gives a paste of a bare picture no files).
// Main thread only.
//
// Page commands ("plugin:clipboard|<command>"):
//   write_text {text}  -> null
//   read_image         -> the picture as base64 PNG, or null when the clipboard holds none

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::clipboard {

// Pictures go to the page whole, so a bigger one is refused rather than read.
inline constexpr std::size_t kMaxPictureBytes = 25u << 20;
// A picture the clipboard only offers in another format is converted; past this many pixels
// the conversion alone would stall the window.
inline constexpr std::size_t kMaxPicturePixels = 40'000'000;

result<> write_text(const std::string& text);

// PNG bytes, or nothing when the clipboard has no picture. Answers later, on the main thread:
// the clipboard's owner may be another program.
using PictureAnswer = std::function<void(result<std::optional<std::string>>)>;
void read_image(PictureAnswer done);

class ClipboardPlugin : public layer::Plugin {
public:
  std::string name() const override { return "clipboard"; }
  bool handle(layer::App& app, layer::Invocation&& call) override;
};

} // namespace pellmora::plugins::clipboard
