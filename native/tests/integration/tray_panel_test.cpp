// The tray panel window under Xvfb (a 1920 x 1080 screen): where it opens, how it hides,
// and the commands that move it or bring the main window forward.

#include <gtk/gtk.h>

#include "layer_fixture.hpp"
#include "tray/tray.hpp"
#include "tray/tray_panel.hpp"
#include "tray/tray_state.hpp"
#include "tray_app_fixture.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;

struct Placed {
  double x, y, width, height;
};

// The panel's outer position and inner size in logical pixels, once it is mapped.
std::optional<Placed> placed(layer::Window* w) {
  auto position = w->outer_position();
  auto size = w->inner_size();
  if (!position || !size || size->width == 0)
    return std::nullopt;
  const double s = w->scale_factor();
  return Placed{position->x / s, position->y / s, size->width / s, size->height / s};
}

bool placed_at(layer::Window* w, double x, double y, double width, double height) {
  auto p = placed(w);
  return p && p->x == x && p->y == y && p->width == width && p->height == height;
}

std::string where(layer::Window* w) {
  auto p = placed(w);
  if (!p)
    return "not placed";
  return std::to_string(p->x) + "," + std::to_string(p->y) + " " + std::to_string(p->width) + "x" +
         std::to_string(p->height);
}

std::vector<std::string> names(const json& got) {
  std::vector<std::string> out;
  for (const auto& e : got)
    out.push_back(e.value("event", ""));
  return out;
}

class TrayPanel : public TrayApp {};

TEST_F(TrayPanel, OpensHiddenPanelAtTheTopRightWithItsPageAndProperties) {
  auto monitor = tray::primary_monitor();
  ASSERT_TRUE(monitor.has_value());
  EXPECT_EQ(monitor->size.width, 1920);

  tray::open_panel(app());
  layer::Window* panel = app().window("tray");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->is_visible());
  EXPECT_EQ(panel->url(), "app://localhost/tray.html");
  ASSERT_TRUE(run_until([&] { return placed_at(panel, 1528, 12, 380, 560); })) << where(panel);
  GtkWindow* gtk = panel->gtk_window();
  EXPECT_FALSE(gtk_window_get_decorated(gtk));
  EXPECT_FALSE(gtk_window_get_resizable(gtk));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(gtk));
  EXPECT_STREQ(gtk_window_get_title(gtk), "Pellmora");
  ASSERT_NE(wait_for_page(panel), nullptr);

  auto& tray = app().state<tray::TrayState>();
  {
    std::lock_guard lock(tray.panel_anchor_lock);
    EXPECT_EQ(tray.panel_anchor.x, 1528);
    EXPECT_EQ(tray.panel_anchor.y, 12);
  }
  // "tray:refresh" went to the panel alone, before it was shown.
  auto refreshes = sent("tray:refresh");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].label, "tray");

  // The loaded page hears every refresh of the tray.
  tray::tray_set_state(app().store(), {{"signedIn", true}, {"workspaceName", "Acme"}});
  ASSERT_TRUE(
      run_until([&] { return names(received(panel)) == std::vector<std::string>{"tray:state"}; }));
  const json state = received(panel)[0]["payload"];
  EXPECT_EQ(state, tray::merged(app().store()));
  EXPECT_EQ(state["snapshot"]["workspaceName"], "Acme");
  // Only the panel: the main window heard nothing.
  EXPECT_TRUE(received(app().window("main")).empty());
}

TEST_F(TrayPanel, HidesAfterTheLeaveAndIsNeverDestroyed) {
  tray::open_panel(app());
  layer::Window* panel = wait_for_page(app().window("tray"));
  ASSERT_NE(panel, nullptr);

  tray::hide_panel(app());
  // The leave comes first; the window stays until the delay is over.
  ASSERT_TRUE(
      run_until([&] { return names(received(panel)) == std::vector<std::string>{"tray:leave"}; }));
  EXPECT_TRUE(panel->is_visible());
  EXPECT_TRUE(app().state<tray::TrayState>().hiding.load());
  // A second hide while the first is pending sends nothing and waits no longer.
  tray::hide_panel(app());
  EXPECT_EQ(sent("tray:leave").size(), 1u);
  EXPECT_EQ(pending_hides(), 1u);

  EXPECT_EQ(run_pending_hides(), 1);
  EXPECT_FALSE(panel->is_visible());
  EXPECT_FALSE(app().state<tray::TrayState>().hiding.load());
  EXPECT_EQ(app().window("tray"), panel);

  // Hidden: hiding again does nothing at all.
  tray::hide_panel(app());
  EXPECT_EQ(sent("tray:leave").size(), 1u);
  EXPECT_EQ(pending_hides(), 0u);

  // Hidden, the page still hears the tray and keeps its state; reopening reuses it.
  tray::refresh(app().store());
  ASSERT_TRUE(run_until([&] { return names(received(panel)).back() == "tray:state"; }));
  tray::open_panel(app());
  EXPECT_EQ(app().window("tray"), panel);
  EXPECT_TRUE(panel->is_visible());
  ASSERT_TRUE(run_until([&] { return names(received(panel)).back() == "tray:refresh"; }));
}

TEST_F(TrayPanel, OpeningAgainBeforeTheDelayKeepsThePanel) {
  tray::open_panel(app());
  layer::Window* panel = wait_for_page(app().window("tray"));
  ASSERT_NE(panel, nullptr);
  tray::hide_panel(app());
  tray::open_panel(app());
  EXPECT_FALSE(app().state<tray::TrayState>().hiding.load());
  EXPECT_EQ(run_pending_hides(), 1);
  EXPECT_TRUE(panel->is_visible());
  ASSERT_TRUE(run_until([&] {
    return names(received(panel)) == std::vector<std::string>{"tray:leave", "tray:refresh"};
  }));
}

TEST_F(TrayPanel, TheRealDelayHidesThePanelOnTheLoop) {
  tray::set_later({});
  tray::open_panel(app());
  layer::Window* panel = app().window("tray");
  ASSERT_NE(panel, nullptr);
  tray::hide_panel(app());
  EXPECT_TRUE(panel->is_visible());
  EXPECT_TRUE(run_until([&] { return !panel->is_visible(); }));
  EXPECT_FALSE(app().state<tray::TrayState>().hiding.load());
}

TEST_F(TrayPanel, SizingStoresTheClampedHeightAndGrowsDownFromTheCorner) {
  // Before the first opening only the height changes; the opening uses it.
  tray::tray_size_panel(app(), 100);
  EXPECT_EQ(app().window("tray"), nullptr);
  tray::tray_size_panel(app(), 430.5);
  {
    auto& tray = app().state<tray::TrayState>();
    std::lock_guard lock(tray.panel_height_lock);
    EXPECT_EQ(tray.panel_height, 430.5);
  }
  tray::open_panel(app());
  layer::Window* panel = app().window("tray");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(
      run_until([&] { return placed_at(panel, 1528, 12, 380, 430); }, std::chrono::seconds(5)))
      << where(panel);

  // Moved away by someone else, a new size puts it back at its corner.
  panel->set_position({100, 300});
  ASSERT_TRUE(run_until([&] { return placed(panel) && placed(panel)->x == 100; }));
  tray::tray_size_panel(app(), 1200);
  ASSERT_TRUE(
      run_until([&] { return placed_at(panel, 1528, 12, 380, 900); }, std::chrono::seconds(5)))
      << where(panel);
  tray::tray_size_panel(app(), 10);
  ASSERT_TRUE(
      run_until([&] { return placed_at(panel, 1528, 12, 380, 160); }, std::chrono::seconds(5)))
      << where(panel);
}

TEST_F(TrayPanel, OpenMainHidesThePanelAndNavigatesOnlyTheMainWindow) {
  layer::Window* main = app().window("main");
  tray::open_panel(app());
  layer::Window* panel = wait_for_page(app().window("tray"));
  ASSERT_NE(panel, nullptr);
  main->hide();
  ASSERT_FALSE(main->is_visible());

  const json target = {{"kind", "todos"}};
  tray::tray_open_main(app(), target);
  EXPECT_TRUE(main->is_visible());
  EXPECT_EQ(sent("tray:leave").size(), 1u);
  ASSERT_TRUE(run_until([&] { return received(main).size() == 1; }));
  EXPECT_EQ(received(main)[0], json({{"event", "tray:navigate"}, {"payload", target}}));
  auto navigations = sent("tray:navigate");
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations[0].label, "main");
  EXPECT_EQ(run_pending_hides(), 1);
  EXPECT_FALSE(panel->is_visible());
  EXPECT_EQ(names(received(panel)), std::vector<std::string>{"tray:leave"});

  // Without a target, or with null, it only brings the main window forward.
  main->hide();
  tray::tray_open_main(app(), std::nullopt);
  tray::tray_open_main(app(), json(nullptr));
  EXPECT_TRUE(main->is_visible());
  EXPECT_EQ(sent("tray:navigate").size(), 1u);
}

TEST_F(TrayPanel, RequestsForMissingWindowsDoNothing) {
  app().window("main")->destroy();
  ASSERT_TRUE(run_until([] { return app().window("main") == nullptr; }));
  tray::hide_panel(app());
  tray::show_main(app());
  tray::tray_open_main(app(), json({{"kind", "todos"}}));
  EXPECT_TRUE(sent("tray:leave").empty());
  EXPECT_EQ(pending_hides(), 0u);
  EXPECT_EQ(app().window("tray"), nullptr);
  EXPECT_EQ(app().window("main"), nullptr);
}

} // namespace
} // namespace pellmora::testing
