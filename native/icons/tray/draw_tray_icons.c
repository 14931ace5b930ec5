/* Draws the tray pictures with cairo: for each app icon style ("signal", "ink", "paper",
 * "monogram") a plain picture, the same with an amber dot (needs you), and a greyed-out,
 * partly transparent one (a problem). 32 x 32 pixels with transparency. Each picture is
 * also written as a list of bytes that the program includes at compile time. Run
 * ./make-tray-icons after changing the artwork. */

#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#define SIZE 32

typedef struct {
  double r, g, b;
} rgb;

static rgb hex(unsigned v) {
  rgb c = {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
  return c;
}

static void set(cairo_t* cr, rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

static void rounded_square(cairo_t* cr, double x, double y, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + size - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + size - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

static void tile(cairo_t* cr, rgb fill, int outlined) {
  rounded_square(cr, 1, 1, SIZE - 2, 7);
  set(cr, fill);
  cairo_fill(cr);
  if (outlined) {
    rounded_square(cr, 1.5, 1.5, SIZE - 3, 6.5);
    set(cr, hex(0xcfc6b3));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

/* A speech bubble with a tail at its lower left. */
static void bubble(cairo_t* cr, rgb fill) {
  double x = 7, y = 8, w = 18, h = 13, r = 4.5;
  cairo_new_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_line_to(cr, x + 8, y + h);
  cairo_line_to(cr, x + 2.5, y + h + 4.5);
  cairo_line_to(cr, x + 3.5, y + h - 0.5);
  cairo_arc(cr, x + r, y + h - r, r, M_PI * 0.62, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill(cr);
}

/* The small badge at the lower right, ringed in the tile's colour so it stands apart. */
static void badge(cairo_t* cr, rgb fill, rgb ring) {
  set(cr, ring);
  cairo_arc(cr, 24, 24, 5, 0, 2 * M_PI);
  cairo_fill(cr);
  set(cr, fill);
  cairo_arc(cr, 24, 24, 3.5, 0, 2 * M_PI);
  cairo_fill(cr);
}

static void draw_signal(cairo_t* cr) {
  tile(cr, hex(0xb5e33b), 0);
  bubble(cr, hex(0x1b2028));
  badge(cr, hex(0x1b2028), hex(0xb5e33b));
}

static void draw_ink(cairo_t* cr) {
  tile(cr, hex(0x16181d), 0);
  bubble(cr, hex(0xf3efe6));
  badge(cr, hex(0xb5e33b), hex(0x16181d));
}

static void draw_paper(cairo_t* cr) {
  tile(cr, hex(0xf6f2e9), 1);
  bubble(cr, hex(0x1b2028));
  badge(cr, hex(0x8fbf1f), hex(0xf6f2e9));
}

static void draw_monogram(cairo_t* cr) {
  tile(cr, hex(0x16181d), 0);
  bubble(cr, hex(0xb5e33b));
  /* A bold P inside the bubble. */
  set(cr, hex(0x16181d));
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, 13.5, 18.5);
  cairo_line_to(cr, 13.5, 10.5);
  cairo_line_to(cr, 16.5, 10.5);
  cairo_arc(cr, 16.5, 13, 2.5, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, 13.5, 15.5);
  cairo_stroke(cr);
}

/* Needs you: an amber dot over the top-right corner, with a clear ring around it. */
static void amber_dot(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, 26, 6, 6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 224 / 255.0, 169 / 255.0, 58 / 255.0);
  cairo_arc(cr, 26, 6, 4.6, 0, 2 * M_PI);
  cairo_fill(cr);
}

/* A problem: the picture in grey at a little over half its opacity. The pixels are
 * premultiplied, so scaling every channel keeps them valid. */
static void grey_out(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < SIZE; ++y) {
    unsigned int* row = (unsigned int*)(data + y * stride);
    for (int x = 0; x < SIZE; ++x) {
      unsigned int p = row[x];
      double a = (p >> 24) & 255, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      double grey = 0.3 * r + 0.59 * g + 0.11 * b;
      const double keep = 0.55;
      unsigned int A = (unsigned int)lround(a * keep), G = (unsigned int)lround(grey * keep);
      if (G > A) G = A;
      row[x] = (A << 24) | (G << 16) | (G << 8) | G;
    }
  }
  cairo_surface_mark_dirty(surface);
}

static int write_bytes(const char* png_path, const char* inc_path, const char* name) {
  FILE* in = fopen(png_path, "rb");
  FILE* out = fopen(inc_path, "w");
  if (!in || !out) return 1;
  fprintf(out, "// Bytes of %s.png, written by draw_tray_icons.c; do not edit.\n", name);
  int c, n = 0;
  while ((c = fgetc(in)) != EOF) fprintf(out, "%d,%s", c, (++n % 24) ? "" : "\n");
  fprintf(out, "\n");
  fclose(in);
  return fclose(out);
}

static int render(const char* dir, const char* style, void (*draw)(cairo_t*)) {
  static const char* kinds[] = {"fine", "needs-you", "problem"};
  int failed = 0;
  for (int kind = 0; kind < 3; ++kind) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    if (kind == 1) amber_dot(cr);
    cairo_destroy(cr);
    if (kind == 2) grey_out(surface);
    char name[256], png[4096], inc[4096];
    snprintf(name, sizeof name, "%s-%s", style, kinds[kind]);
    snprintf(png, sizeof png, "%s/%s.png", dir, name);
    snprintf(inc, sizeof inc, "%s/%s.png.inc", dir, name);
    failed |= cairo_surface_write_to_png(surface, png) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    failed |= write_bytes(png, inc, name);
  }
  return failed;
}

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ".";
  int failed = 0;
  failed |= render(dir, "signal", draw_signal);
  failed |= render(dir, "ink", draw_ink);
  failed |= render(dir, "paper", draw_paper);
  failed |= render(dir, "monogram", draw_monogram);
  return failed;
}
