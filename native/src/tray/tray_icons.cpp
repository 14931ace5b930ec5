/*
 * Holds the tray's pictures as PNG bytes compiled into the program and picks one by app icon and
 * summary kind. A picked picture pairs a name with a view of the static bytes, so it stays valid
 * without owning or copying them. Decoding is separate: it turns PNG bytes into plain RGBA pixels
 * and touches none of the tables.
 */
#include "tray/tray_icons.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>

#include "desktop/app_icon.hpp"
#include "layer/gobject.hpp"

namespace pellmora::tray {
namespace {

// The pictures in native/icons/tray, as bytes.
constexpr std::uint8_t kSignalFine[] = {
#include "icons/tray/signal-fine.png.inc"
};
constexpr std::uint8_t kSignalNeedsYou[] = {
#include "icons/tray/signal-needs-you.png.inc"
};
constexpr std::uint8_t kSignalProblem[] = {
#include "icons/tray/signal-problem.png.inc"
};
constexpr std::uint8_t kInkFine[] = {
#include "icons/tray/ink-fine.png.inc"
};
constexpr std::uint8_t kInkNeedsYou[] = {
#include "icons/tray/ink-needs-you.png.inc"
};
constexpr std::uint8_t kInkProblem[] = {
#include "icons/tray/ink-problem.png.inc"
};
constexpr std::uint8_t kPaperFine[] = {
#include "icons/tray/paper-fine.png.inc"
};
constexpr std::uint8_t kPaperNeedsYou[] = {
#include "icons/tray/paper-needs-you.png.inc"
};
constexpr std::uint8_t kPaperProblem[] = {
#include "icons/tray/paper-problem.png.inc"
};
constexpr std::uint8_t kMonogramFine[] = {
#include "icons/tray/monogram-fine.png.inc"
};
constexpr std::uint8_t kMonogramNeedsYou[] = {
#include "icons/tray/monogram-needs-you.png.inc"
};
constexpr std::uint8_t kMonogramProblem[] = {
#include "icons/tray/monogram-problem.png.inc"
};

using Set = std::array<std::span<const std::uint8_t>, 3>;
// Rows follow the app icon number, columns the summary kind in the order of kKindNames; reordering
// one alone would pair a name with the wrong picture.
const std::array<Set, 4> kSets = {{
    {kSignalFine, kSignalNeedsYou, kSignalProblem},
    {kInkFine, kInkNeedsYou, kInkProblem},
    {kPaperFine, kPaperNeedsYou, kPaperProblem},
    {kMonogramFine, kMonogramNeedsYou, kMonogramProblem},
}};

constexpr std::array<const char*, 3> kKindNames = {"fine", "needs-you", "problem"};

} // namespace

unsigned icon_set(unsigned app_icon) {
  return app_icon > 3 ? 0 : app_icon;
}

Picture picture(unsigned set, unsigned kind) {
  // Both numbers are brought into range before they index the tables: set 7 with kind 5 becomes
  // set 0 with kind 2, kSignalProblem.
  set = icon_set(set);
  kind = kind > 2 ? 2 : kind;
  return {std::string(app_icon::name_of(set)) + "-" + kKindNames[kind], kSets[set][kind]};
}

Picture icon_for(unsigned kind) {
  return picture(app_icon::CURRENT.load(), kind);
}

result<Rgba> decode(std::span<const std::uint8_t> png) {
  auto loader = layer::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader)
    return fail("There's no PNG reader.");
  GError* raw = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw);
  // Closing ends the decoding, so cut-off data can fail only here. After a failed write raw may
  // already hold an error, which a second one mustn't overwrite, so close then gets no slot.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw : nullptr);
  layer::Error error(raw);
  if (!written || !closed)
    return fail(error ? error->message : "The picture isn't a PNG.");
  // The loader owns this pixbuf, so it isn't released here and the pixels are copied out.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return fail("The picture isn't 8-bit RGB.");

  Rgba out;
  out.width = gdk_pixbuf_get_width(pixbuf);
  out.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    // Rows can be padded, so the step is the stride, not width times channels.
    const guchar* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < out.width; ++x) {
      const guchar* p = row + x * channels;
      // Without alpha there is no fourth byte to read, and the pixel counts as opaque.
      out.pixels.insert(out.pixels.end(), {p[0], p[1], p[2], alpha ? p[3] : guchar(255)});
    }
  }
  return out;
}

} // namespace pellmora::tray
