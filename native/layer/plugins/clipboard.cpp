#include "layer/plugins/clipboard.hpp"

#include <gtk/gtk.h>

namespace pellmora::plugins::clipboard {

result<> write_text(const std::string& text) {
  GdkDisplay* display = gdk_display_get_default();
  GtkClipboard* clipboard =
      display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
  if (!clipboard)
    return fail("There's no clipboard to copy to.");
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Lets a clipboard manager keep the text after Pellmora quits.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return {};
}

bool ClipboardPlugin::handle(layer::App&, layer::Invocation&& call) {
  if (call.command != "write_text")
    return false;
  auto text = call.args.string("text");
  if (!text) {
    call.reject(text.error());
    return true;
  }
  auto written = write_text(*text);
  if (written)
    call.resolve(nullptr);
  else
    call.reject(written.error());
  return true;
}

} // namespace pellmora::plugins::clipboard
