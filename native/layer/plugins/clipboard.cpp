/*
 * Copies text to the desktop clipboard and fetches a picture from it as PNG bytes. Reading is a
 * chain of GTK callbacks: the clipboard is first asked for PNG data, and if that yields none, for
 * any picture GTK can decode, which is then encoded as PNG. One heap-allocated request carries the
 * caller's callback along the chain, and each step either answers and frees it or passes it on.
 * The plugin turns the outcome into base64, null or a rejection for the page.
 */
#include "layer/plugins/clipboard.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string_view>
#include <utility>

namespace pellmora::plugins::clipboard {

namespace {

// The eight bytes that open every PNG file. None of them is zero, so the string_view built from
// the literal covers them all.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr const char* kTooLarge =
    "The picture on the clipboard is too large to paste (over 25 MB).";

// Null when there is no default display; both callers check for it.
GtkClipboard* desktop_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

struct PictureRequest {
  PictureAnswer done;
};

// Last step of the chain: takes the request over from png_cb and answers on every path. No pixbuf
// means no picture, which is an empty answer and not an error.
void image_cb(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
  std::unique_ptr<PictureRequest> request(static_cast<PictureRequest*>(data));
  if (!pixbuf) {
    request->done(std::optional<std::string>());
    return;
  }
  // Widened before multiplying, since 50000 x 50000 would overflow an int. A picture of 8000 x
  // 5000 is exactly at the limit and still passes.
  auto pixels = static_cast<std::size_t>(gdk_pixbuf_get_width(pixbuf)) *
                static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf));
  if (pixels > kMaxPicturePixels) {
    request->done(fail(kTooLarge));
    return;
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr)) {
    g_clear_error(&error);
    request->done(fail("The picture on the clipboard couldn't be read."));
    return;
  }
  std::string png(buffer, size);
  g_free(buffer);
  // The encoded size is known only after the conversion, so the byte limit needs this second
  // check.
  if (png.size() > kMaxPictureBytes)
    request->done(fail(kTooLarge));
  else
    request->done(std::optional<std::string>(std::move(png)));
}

// Owns the request from here on. An oversized answer ends the read without trying the conversion;
// a missing one, or one without the PNG signature, moves on to it.
void png_cb(GtkClipboard* clipboard, GtkSelectionData* selection, gpointer data) {
  std::unique_ptr<PictureRequest> request(static_cast<PictureRequest*>(data));
  gint length = selection ? gtk_selection_data_get_length(selection) : -1;
  const guchar* bytes = length > 0 ? gtk_selection_data_get_data(selection) : nullptr;
  if (bytes) {
    std::string_view png(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    if (png.size() > kMaxPictureBytes) {
      request->done(fail(kTooLarge));
      return;
    }
    // The owner's own bytes, unchanged, when they are a PNG at all.
    if (png.starts_with(kPngSignature)) {
      request->done(std::optional<std::string>(std::string(png)));
      return;
    }
  }
  // No PNG offered: any picture format GTK can read, converted.
  gtk_clipboard_request_image(clipboard, image_cb, request.release());
}

} // namespace

result<> write_text(const std::string& text) {
  GtkClipboard* clipboard = desktop_clipboard();
  if (!clipboard)
    return fail("There's no clipboard to copy to.");
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Lets a clipboard manager keep the text after Pellmora quits.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return {};
}

void read_image(PictureAnswer done) {
  GtkClipboard* clipboard = desktop_clipboard();
  // Without a clipboard the answer comes before read_image returns, so a caller must be ready for
  // that.
  if (!clipboard) {
    done(fail("There's no clipboard to paste from."));
    return;
  }
  // Freed by the unique_ptr in whichever callback answers.
  auto* request = new PictureRequest{std::move(done)};
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string("image/png"), png_cb,
                                 request);
}

bool ClipboardPlugin::handle(layer::App&, layer::Invocation&& call) {
  if (call.command == "read_image") {
    // The responder is copied into the callback because the answer can come after handle has
    // returned and `call` is gone.
    read_image([responder = call.responder](result<std::optional<std::string>> picture) {
      if (!picture) {
        responder.reject(picture.error());
        return;
      }
      if (!*picture) {
        responder.resolve(nullptr);
        return;
      }
      const std::string& png = **picture;
      gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
      std::string text(encoded);
      g_free(encoded);
      responder.resolve(std::move(text));
    });
    return true;
  }
  if (call.command != "write_text")
    return false;
  // A bad argument is rejected here and still returns true: false is kept for unknown commands.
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
