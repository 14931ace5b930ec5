#pragma once
// The open dialog: one file or one folder, through GTK's native chooser (the desktop
// portal's dialog where there is one). Main thread only.
//
// Page command ("plugin:dialog|<command>"):
//   open {directory?, title?, defaultPath?}  -> the chosen path, or null when cancelled

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "layer/plugin.hpp"

typedef struct _GtkWindow GtkWindow;

namespace pellmora::plugins::dialog {

struct OpenRequest {
  bool directory = false;
  std::string title;
  std::optional<std::string> default_path;
};

// Reads {directory?, title?, defaultPath?} as pages send it.
result<OpenRequest> open_request_from_json(const nlohmann::json& args);

// Shows the dialog over `parent` (may be null); `done` gets the chosen path, or nothing
// when the user cancels.
void open(GtkWindow* parent, const OpenRequest& request,
          std::function<void(std::optional<std::string>)> done);

class DialogPlugin : public layer::Plugin {
public:
  std::string name() const override { return "dialog"; }
  bool handle(layer::App& app, layer::Invocation&& call) override;
};

} // namespace pellmora::plugins::dialog
