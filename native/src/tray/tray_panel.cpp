/*
 * Places, shows and hides the tray panel's window. Opening stores the corner in TrayState, builds
 * the window on first use and shows it. Hiding has two stages, a message to the page and then the
 * real hide after a delay, tied together by the hiding flag: hide_panel sets it, open_panel clears
 * it, and finish_hide acts only if it is still set. The page reports its height through
 * tray_size_panel, which reuses the stored corner and keeps the height for later openings.
 */
#include "tray/tray_panel.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <mutex>

#include "layer/app.hpp"
#include "layer/page_script.hpp"
#include "shell/events.hpp"
#include "tray/tray_state.hpp"

namespace pellmora::tray {
namespace {

std::mutex g_later_lock;
Later g_later;

// A std::exception is caught here so that it doesn't unwind into GLib's C frames. G_SOURCE_REMOVE
// makes the timeout fire only once.
gboolean run_later_cb(gpointer data) {
  auto& fn = *static_cast<std::function<void()>*>(data);
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: hiding the tray panel failed: %s\n", e.what());
  }
  return G_SOURCE_REMOVE;
}

void delete_later_cb(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

void main_loop_later(std::chrono::milliseconds delay, std::function<void()> fn) {
  // The heap copy belongs to the timeout source: GLib passes it to run_later_cb and frees it
  // through delete_later_cb when the source is destroyed, whether or not it ran.
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_later_cb,
                     new std::function<void()>(std::move(fn)), delete_later_cb);
}

// Returns a copy, so the lock is free again before the function is called and that function may
// itself call set_later.
Later current_later() {
  std::lock_guard lock(g_later_lock);
  return g_later ? g_later : Later(main_loop_later);
}

// The end of a hide: only when no opening came in between.
void finish_hide(layer::App& app) {
  auto& tray = app.state<TrayState>();
  if (!tray.hiding.load())
    return;
  if (layer::Window* panel = app.window(kPanelLabel))
    panel->hide();
  // Cleared even when the window is missing, since a flag left set would make hide_panel return
  // early until the next opening.
  tray.hiding.store(false);
}

// GTK keeps a window that isn't resizable at no less than its default size, so the panel's
// size is also its size request, which it then takes exactly.
void resize(layer::Window& panel, double height) {
  gtk_widget_set_size_request(GTK_WIDGET(panel.gtk_window()), static_cast<int>(kPanelWidth),
                              static_cast<int>(height));
  panel.set_size({kPanelWidth, height});
}

} // namespace

layer::LogicalPosition panel_origin(const layer::Monitor& monitor) {
  // A scale factor of zero or less would spoil the divisions below, so it counts as 1.
  const double scale = monitor.scale_factor > 0 ? monitor.scale_factor : 1;
  const double left = monitor.position.x / scale;
  const double top = monitor.position.y / scale;
  const double width = monitor.size.width / scale;
  // A monitor at 0,0 that is 3840 pixels wide at scale 2 is 1920 wide here, so the corner is 1920
  // - 380 - 12 = 1528 across and 12 down. Below a width of 392 the left edge wins.
  return {std::max(left + width - kPanelWidth - kPanelMargin, left), top + kPanelMargin};
}

double clamp_height(double height) {
  return std::clamp(height, kMinPanelHeight, kMaxPanelHeight);
}

layer::WindowOptions panel_options() {
  layer::WindowOptions o;
  o.label = kPanelLabel;
  o.url = layer::page_url("tray.html");
  o.title = "Pellmora";
  // Only a starting size: open_panel applies the stored height before it shows the window.
  o.size = layer::LogicalSize{kPanelWidth, 560};
  o.resizable = false;
  o.visible = false;
  o.transparent = true;
  o.decorations = false;
  o.always_on_top = true;
  o.visible_on_all_workspaces = true;
  o.skip_taskbar = true;
  return o;
}

std::optional<layer::Monitor> primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor)
    return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  // GDK gives the geometry in scaled units, so it is multiplied up to physical pixels, which
  // panel_origin divides down again.
  return layer::Monitor{model ? model : "",
                        {area.x * scale, area.y * scale},
                        {area.width * scale, area.height * scale},
                        static_cast<double>(scale)};
}

void open_panel(layer::App& app) {
  const auto monitor = primary_monitor();
  if (!monitor)
    return;
  const layer::LogicalPosition origin = panel_origin(*monitor);
  auto& tray = app.state<TrayState>();
  {
    std::lock_guard lock(tray.panel_anchor_lock);
    // Stored before the window is built or shown, so a tray_size_panel call from its page finds
    // the new corner.
    tray.panel_anchor = {origin.x, origin.y};
  }
  layer::Window* panel = app.window(kPanelLabel);
  if (!panel) {
    auto built = app.build_window(panel_options());
    if (!built)
      return; // the next "Open panel" tries again
    panel = *built;
  }
  // A timer already started still fires, but finish_hide then finds the flag false and leaves the
  // window alone.
  tray.hiding.store(false);
  double height;
  {
    std::lock_guard lock(tray.panel_height_lock);
    height = tray.panel_height;
  }
  events::emit_to(kPanelLabel, "tray:refresh", nullptr);
  resize(*panel, height);
  panel->set_position(origin);
  panel->show();
  panel->set_focus();
}

void hide_panel(layer::App& app) {
  layer::Window* panel = app.window(kPanelLabel);
  if (!panel || !panel->is_visible())
    return;
  auto& tray = app.state<TrayState>();
  // exchange sets the flag and reads its old value in one step, so a repeated call neither sends
  // "tray:leave" again nor starts a second timer.
  if (tray.hiding.exchange(true))
    return; // a hide is already on its way
  events::emit_to(kPanelLabel, "tray:leave", nullptr);
  // The callback holds app by reference, so app must outlive the delay.
  current_later()(kHideDelay, [&app] { finish_hide(app); });
}

void tray_size_panel(layer::App& app, double height) {
  const double clamped = clamp_height(height);
  auto& tray = app.state<TrayState>();
  {
    std::lock_guard lock(tray.panel_height_lock);
    tray.panel_height = clamped;
  }
  layer::Window* panel = app.window(kPanelLabel);
  if (!panel)
    return; // the stored height serves the first opening
  PanelAnchor anchor;
  {
    std::lock_guard lock(tray.panel_anchor_lock);
    anchor = tray.panel_anchor;
  }
  // Uses the stored corner rather than working it out afresh, so an open panel doesn't jump when
  // the primary monitor changes.
  panel->set_position({anchor.x, anchor.y});
  resize(*panel, clamped);
}

void show_main(layer::App& app) {
  layer::Window* main = app.window(kMainLabel);
  if (!main)
    return;
  main->show();
  main->unminimize();
  main->set_focus();
}

void tray_open_main(layer::App& app, const std::optional<nlohmann::json>& target) {
  hide_panel(app);
  show_main(app);
  if (target && !target->is_null())
    events::emit_to(kMainLabel, "tray:navigate", *target);
}

void set_later(Later later) {
  std::lock_guard lock(g_later_lock);
  g_later = std::move(later);
}

} // namespace pellmora::tray
