#pragma once
// Writing text to the desktop's clipboard (X11 and Wayland through GTK). Main thread only.
//
// Page command ("plugin:clipboard|<command>"):
//   write_text {text}  -> null

#include <string>

#include "core/result.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::clipboard {

result<> write_text(const std::string& text);

class ClipboardPlugin : public layer::Plugin {
public:
  std::string name() const override { return "clipboard"; }
  bool handle(layer::App& app, layer::Invocation&& call) override;
};

} // namespace pellmora::plugins::clipboard
