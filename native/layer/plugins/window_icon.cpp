#include "layer/plugins/window_icon.hpp"

#include <gtk/gtk.h>

#include "layer/gobject.hpp"

namespace pellmora::plugins::window_icon {

result<> set_png(GtkWindow* window, std::span<const std::uint8_t> png) {
  if (!window)
    return fail("there's no window");
  auto loader = layer::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader)
    return fail("this system can't read PNG pictures");
  GError* raw = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw);
  layer::Error write_error(raw);
  raw = nullptr;
  // A loader is always closed, even after a failed write.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw : nullptr);
  layer::Error close_error(raw);
  if (!written || !closed || !gdk_pixbuf_loader_get_pixbuf(loader.get())) {
    const GError* why = write_error ? write_error.get() : close_error.get();
    return fail(why ? why->message : "unreadable picture");
  }
  // The window takes its own reference to the picture.
  gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader.get()));
  return {};
}

} // namespace pellmora::plugins::window_icon
