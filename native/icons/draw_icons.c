/* Draws Pellmora's app icons and window icon with cairo, and writes each picture also as
 * a list of bytes that the program includes at compile time. Run ./make-icons after
 * changing the artwork. */

#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  double r, g, b;
} rgb;

static rgb hex(unsigned v) {
  rgb c = {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
  return c;
}

static void rounded_square(cairo_t* cr, double x, double y, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + size - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + size - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

/* The tile every icon stands on: a rounded square with a top-to-bottom gradient. */
static void tile(cairo_t* cr, double s, rgb top, rgb bottom) {
  double inset = s * 0.0625;
  rounded_square(cr, inset, inset, s - 2 * inset, s * 0.22);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, inset, 0, s - inset);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

static void dot(cairo_t* cr, double x, double y, double r, rgb colour) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
}

/* The speech mark: a rounded bubble with a tail at its lower left, and three dots in it. */
static void speech_mark(cairo_t* cr, double s, rgb bubble, rgb dots) {
  double x = s * 0.22, y = s * 0.25, w = s * 0.56, h = s * 0.4, r = s * 0.13;
  cairo_new_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_line_to(cr, x + s * 0.24, y + h);
  cairo_line_to(cr, x + s * 0.06, y + h + s * 0.12);
  cairo_line_to(cr, x + s * 0.1, y + h - s * 0.01);
  cairo_arc(cr, x + r, y + h - r, r, M_PI * 0.62, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, bubble.r, bubble.g, bubble.b);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, dots.r, dots.g, dots.b);
  for (int i = -1; i <= 1; ++i) {
    cairo_arc(cr, s * 0.5 + i * s * 0.12, y + h / 2, s * 0.042, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}


static void draw_signal(cairo_t* cr, double s) {
  tile(cr, s, hex(0x8266f2), hex(0x5a41c4));
  speech_mark(cr, s, hex(0xffffff), hex(0x6a50e0));
  /* A small dot at the upper right: something new is waiting. */
  dot(cr, s * 0.76, s * 0.25, s * 0.09, hex(0x7a5ee9));
  dot(cr, s * 0.76, s * 0.25, s * 0.06, hex(0xffd166));
}

static void draw_ink(cairo_t* cr, double s) {
  tile(cr, s, hex(0x232a3f), hex(0x121624));
  speech_mark(cr, s, hex(0xd9d2ff), hex(0x232a3f));
}

static void draw_paper(cairo_t* cr, double s) {
  tile(cr, s, hex(0xfbf8f1), hex(0xefe7d6));
  double inset = s * 0.0625;
  rounded_square(cr, inset + 1.5, inset + 1.5, s - 2 * inset - 3, s * 0.22 - 1.5);
  cairo_set_source_rgb(cr, 0.84, 0.8, 0.71);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  speech_mark(cr, s, hex(0x2b3047), hex(0xf6f1e7));
}

static void draw_monogram(cairo_t* cr, double s) {
  tile(cr, s, hex(0x7c5cf0), hex(0xd9577a));
  /* A bold P: a stem and a round bowl. */
  double stem_x = s * 0.36, top = s * 0.27, bottom = s * 0.75, width = s * 0.1;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, stem_x, bottom);
  cairo_line_to(cr, stem_x, top);
  double bowl_r = s * 0.125;
  cairo_line_to(cr, s * 0.5, top);
  cairo_arc(cr, s * 0.5, top + bowl_r, bowl_r, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, stem_x, top + 2 * bowl_r);
  cairo_stroke(cr);
}

static int write_bytes(const char* png_path, const char* inc_path) {
  FILE* in = fopen(png_path, "rb");
  FILE* out = fopen(inc_path, "w");
  if (!in || !out) return 1;
  fprintf(out, "// Bytes of %s, written by draw_icons.c; do not edit.\n", strrchr(png_path, '/') ? strrchr(png_path, '/') + 1 : png_path);
  int c, n = 0;
  while ((c = fgetc(in)) != EOF) fprintf(out, "%d,%s", c, (++n % 24) ? "" : "\n");
  fprintf(out, "\n");
  fclose(in);
  return fclose(out);
}

static int render(const char* dir, const char* name, int size, void (*draw)(cairo_t*, double)) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw(cr, size);
  cairo_destroy(cr);
  char png[4096], inc[4096];
  snprintf(png, sizeof png, "%s/%s.png", dir, name);
  snprintf(inc, sizeof inc, "%s/%s.png.inc", dir, name);
  int failed = cairo_surface_write_to_png(surface, png) != CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return failed || write_bytes(png, inc);
}

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ".";
  int failed = 0;
  failed |= render(dir, "signal", 512, draw_signal);
  failed |= render(dir, "ink", 512, draw_ink);
  failed |= render(dir, "paper", 512, draw_paper);
  failed |= render(dir, "monogram", 512, draw_monogram);
  failed |= render(dir, "window", 256, draw_signal);
  return failed;
}
