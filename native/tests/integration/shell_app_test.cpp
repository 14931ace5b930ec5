// The program's application as start-up configures it, under Xvfb: the real embedded web
// client, the setup hook, the window-event hook, the command registry and the exit steps.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "gateway/child_process.hpp"
#include "gateway/service_owner.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/app.hpp"
#include "layer/runtime.hpp"
#include "layer_fixture.hpp"
#include "shell/huddle_window.hpp"
#include "shell/paths.hpp"
#include "shell/quit_on_signal.hpp"
#include "shell/screen_marks.hpp"
#include "shell/startup.hpp"
#include "tests/unit/shell_test_support.hpp"
#include "tray/tray.hpp"
#include "tray/tray_state.hpp"
#include "wsl/wsl_computer.hpp"

namespace pellmora {
namespace {

using nlohmann::json;
using shell_testing::ScopedEnv;
using shell_testing::TempDir;
using testing::run_js;
using testing::run_until;

bool alive(pid_t pid) {
  return pid > 0 && ::kill(pid, 0) == 0;
}

// Sets a signal's disposition for the life of the value.
class ScopedDisposition {
public:
  ScopedDisposition(int signal, void (*handler)(int)) : m_signal(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &m_old);
  }
  ~ScopedDisposition() { sigaction(m_signal, &m_old, nullptr); }
  ScopedDisposition(const ScopedDisposition&) = delete;
  ScopedDisposition& operator=(const ScopedDisposition&) = delete;

private:
  int m_signal;
  struct sigaction m_old {};
};

// Starts the application exactly as the program does and runs a test body once the setup
// hook has run; the body may end the program itself, otherwise it ends when the body returns.
class ShellApp : public ::testing::Test {
protected:
  void SetUp() override {
    huddle_window::reset_for_tests();
    screen_marks::reset_for_tests();
    // An announced pop-up must not age out while a loaded machine opens it.
    screen_marks::fix_clock_for_tests(screen_marks::Clock::now());
    reset_manages_service_for_tests();
    paths::override_executable_dir(m_dir.path() / "bin");
  }
  void TearDown() override {
    screen_marks::reset_for_tests();
    paths::override_executable_dir({});
  }

  int run(const std::function<void(layer::App&)>& body) {
    layer::Builder builder;
    startup::configure(builder);
    auto built = builder.build(build_context(embedded_assets()));
    if (!built) {
      ADD_FAILURE() << built.error();
      return -1;
    }
    layer::App& app = **built;
    // Posted twice so the body runs after the setup hook, which run() posts first.
    layer::post([&] {
      layer::post([&] {
        body(app);
        app.exit(0);
      });
    });
    const int code = app.run(startup::on_run_event);
    tray::testing::uninstall();
    return code;
  }

  // Starts a keep-alive process as a WSL distribution would have one; answers its pid, or -1.
  static pid_t hold_keep_alive(layer::App& app) {
    auto sleeper = child::Child::spawn({"/bin/sleep",
                                        {"600"},
                                        {},
                                        child::Spec::Stream::null,
                                        child::Spec::Stream::null,
                                        child::Spec::Stream::null});
    if (!sleeper) {
      ADD_FAILURE() << sleeper.error();
      return -1;
    }
    const pid_t pid = sleeper->pid();
    auto& holds = app.state<wsl_computer::Holds>();
    std::lock_guard lock(holds.lock);
    holds.by_distro.emplace("Ubuntu", std::move(*sleeper));
    return pid;
  }

  // Waits until the main window shows the program's page with its bridge.
  static layer::Window* main_window(layer::App& app) {
    layer::Window* main = nullptr;
    const bool ready = run_until([&] {
      main = app.window("main");
      if (!main || !main->shows_own_page())
        return false;
      auto has_bridge = run_js(main->web_view(), "return typeof window.__PELLMORA__ === 'object'");
      return has_bridge && *has_bridge == true;
    });
    EXPECT_TRUE(ready) << "the main window never showed its page";
    return ready ? main : nullptr;
  }

  static result<json> invoke(layer::Window* window, const std::string& command,
                             const json& args = json::object()) {
    return run_js(window->web_view(), "return await window.__PELLMORA__.invoke(" +
                                          json(command).dump() + ", " + args.dump() + ")");
  }

  // Opens a pop-up from the main page, kept as window.__popup.
  static bool open_popup(layer::Window* main, const std::string& url = "about:blank") {
    auto opened = run_js(main->web_view(), "window.__popup = window.open(" + json(url).dump() +
                                               "); return window.__popup !== null");
    return opened && *opened == true;
  }

  static std::optional<huddle_window::Rect> main_frame(layer::App& app) {
    layer::Window* main = app.window("main");
    auto position = main->outer_position();
    auto size = main->outer_size();
    if (!position || !size)
      return std::nullopt;
    const double scale = main->scale_factor();
    return huddle_window::Rect{position->x / scale, position->y / scale, size->width / scale,
                               size->height / scale};
  }

  static std::vector<huddle_window::Rect> monitors(layer::App& app) {
    std::vector<huddle_window::Rect> out;
    for (const auto& m : app.monitors().value_or(std::vector<layer::Monitor>{})) {
      out.push_back({m.position.x / m.scale_factor, m.position.y / m.scale_factor,
                     m.size.width / m.scale_factor, m.size.height / m.scale_factor});
    }
    return out;
  }

  // The window's outer position and inner size in logical pixels, once it has them.
  static std::optional<huddle_window::Placement> placed(layer::Window* window) {
    auto position = window->outer_position();
    auto size = window->inner_size();
    if (!position || !size || size->width == 0)
      return std::nullopt;
    const double scale = window->scale_factor();
    return huddle_window::Placement{position->x / scale, position->y / scale, size->width / scale,
                                    size->height / scale};
  }

  std::filesystem::path geometry_file() const {
    return m_dir.path() / "config" / "app.pellmora.desktop" / "huddle-window.json";
  }

  // Opens a huddle window from the main page, lets it settle and has the page close it;
  // answers where it was.
  static std::optional<huddle_window::Placement> open_and_close(layer::App& app) {
    layer::Window* main = main_window(app);
    if (!main || !open_popup(main)) {
      ADD_FAILURE() << "no huddle window opened";
      return std::nullopt;
    }
    layer::Window* huddle = app.window("huddle-1");
    std::optional<huddle_window::Placement> at;
    EXPECT_TRUE(run_until([&] { return huddle->is_visible() && (at = placed(huddle)); }));
    run_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(run_js(main->web_view(), "window.__popup.close()"));
    EXPECT_TRUE(run_until([&] { return app.window("huddle-1") == nullptr; }));
    return at;
  }

  TempDir m_dir;
  ScopedEnv m_config{"XDG_CONFIG_HOME", (m_dir.path() / "config").string()};
  ScopedEnv m_data{"XDG_DATA_HOME", (m_dir.path() / "data").string()};
  ScopedEnv m_cache{"XDG_CACHE_HOME", (m_dir.path() / "cache").string()};
  // The web process can't reach the private cache folder; keep mesa from trying.
  ScopedEnv m_mesa{"MESA_SHADER_CACHE_DISABLE", "true"};
  ScopedEnv m_owner{"PELLMORA_SERVICE_OWNER", std::nullopt};
  ScopedEnv m_path{"PATH", std::string(PELLMORA_FAKES_DIR) + ":" + ::getenv("PATH")};
  ScopedEnv m_inhibit_log{"PELLMORA_FAKE_INHIBIT_LOG", (m_dir.path() / "inhibit.log").string()};
};

TEST_F(ShellApp, StartsOnItsOwnPageAndGoesOnWithoutATray) {
  ::testing::internal::CaptureStderr();
  bool was_running = false;
  const int code = run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->url(), "app://localhost/index.html");
    EXPECT_TRUE(main->is_visible());
    // The records are all there and the flag is decided before anything reads it.
    EXPECT_FALSE(app.state<tray::TrayState>().close_to_tray.load());
    EXPECT_EQ(manages_service(),
              decide_manages_service(std::nullopt, paths::executable(), "app.pellmora.desktop"));
    auto bundled = invoke(main, "running_bundled");
    ASSERT_TRUE(bundled) << bundled.error();
    EXPECT_EQ(*bundled, true);
    auto missing = invoke(main, "Running_bundled");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("command Running_bundled not found"), std::string::npos);
    was_running = app.window("main") != nullptr;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(was_running);
  EXPECT_NE(err.find("Pellmora: no menu bar or tray icon: "), std::string::npos) << err;
}

TEST_F(ShellApp, PagePopUpBecomesAHuddleWindowPlacedByTheRule) {
  run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(run_until([&] { return main_frame(app).has_value(); }));

    EXPECT_FALSE(open_popup(main, "https://example.invalid/"));
    EXPECT_FALSE(open_popup(main, "app://localhost/index.html"));
    EXPECT_TRUE(huddle_window::huddle_windows(app).empty());

    const auto expected = huddle_window::place(std::nullopt, monitors(app), main_frame(app));
    ASSERT_TRUE(open_popup(main));
    layer::Window* huddle = app.window("huddle-1");
    ASSERT_NE(huddle, nullptr);
    std::optional<huddle_window::Placement> got;
    ASSERT_TRUE(run_until([&] {
      got = placed(huddle);
      return huddle->is_visible() && got && got->width == expected.width;
    }));
    EXPECT_EQ(*got, expected);
    // On the test display: beside the main window's top right corner.
    const auto frame = *main_frame(app);
    EXPECT_EQ(expected.x, frame.right() - 760 - 40);
    EXPECT_EQ(expected.y, frame.y + 72);
    EXPECT_STREQ(gtk_window_get_title(huddle->gtk_window()), "Huddle");

    // The page keeps its handle: it writes the pop-up's document and title.
    ASSERT_TRUE(run_js(main->web_view(), "window.__popup.document.title = 'Design review'"));
    EXPECT_TRUE(run_until([&] {
      return std::string(gtk_window_get_title(huddle->gtk_window())) == "Design review";
    }));
    ASSERT_TRUE(run_js(main->web_view(), "window.__popup.document.title = ''"));
    EXPECT_TRUE(run_until(
        [&] { return std::string(gtk_window_get_title(huddle->gtk_window())) == "Huddle"; }));

    EXPECT_EQ(invoke(main, "huddle_window_focus").value_or(nullptr), true);
    EXPECT_EQ(invoke(main, "huddle_window_close").value_or(false), nullptr);
    EXPECT_TRUE(huddle_window::huddle_windows(app).empty());
    EXPECT_EQ(invoke(main, "huddle_window_focus").value_or(nullptr), false);

    // Labels are never reused within a run.
    ASSERT_TRUE(open_popup(main));
    EXPECT_NE(app.window("huddle-2"), nullptr);
  });
}

TEST_F(ShellApp, MovedHuddleWindowIsRememberedAndTheNextOpensThere) {
  const auto file = m_dir.path() / "config" / "app.pellmora.desktop" / "huddle-window.json";
  run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(open_popup(main));
    layer::Window* huddle = app.window("huddle-1");
    ASSERT_NE(huddle, nullptr);
    ASSERT_TRUE(run_until([&] { return huddle->is_visible() && placed(huddle); }));

    huddle->set_position({300, 200});
    huddle->set_size({600, 420});
    const huddle_window::Geometry moved{300, 200, 600, 420};
    ASSERT_TRUE(run_until([&] { return huddle_window::recorded() == moved; }))
        << "recorded nothing like the move";
    EXPECT_FALSE(std::filesystem::exists(file)); // moves are kept in memory only

    // The page closes its pop-up: the place is written.
    ASSERT_TRUE(run_js(main->web_view(), "window.__popup.close()"));
    ASSERT_TRUE(run_until([&] { return app.window("huddle-1") == nullptr; }));
    EXPECT_EQ(shell_testing::read(file), R"({"x":300.0,"y":200.0,"width":600.0,"height":420.0})");

    ASSERT_TRUE(open_popup(main));
    layer::Window* again = app.window("huddle-2");
    ASSERT_NE(again, nullptr);
    std::optional<huddle_window::Placement> got;
    ASSERT_TRUE(run_until([&] {
      got = placed(again);
      return again->is_visible() && got && got->width == 600;
    }));
    EXPECT_EQ(*got, (huddle_window::Placement{300, 200, 600, 420}));
  });
}

TEST_F(ShellApp, AnnouncedPopUpBecomesTheHiddenClickThroughOverlay) {
  run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(invoke(main, "screen_marks_expect").value_or(false), nullptr);
    ASSERT_TRUE(open_popup(main));
    layer::Window* overlay = app.window("screen-marks-1");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(huddle_window::huddle_windows(app).empty());
    EXPECT_STREQ(gtk_window_get_title(overlay->gtk_window()), "Drawings on your screen");
    EXPECT_FALSE(gtk_window_get_decorated(overlay->gtk_window()));
    EXPECT_FALSE(gtk_window_get_resizable(overlay->gtk_window()));
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(overlay->gtk_window()));
    EXPECT_FALSE(gtk_window_get_accept_focus(overlay->gtk_window()));

    // The next announced pop-up replaces it.
    ASSERT_EQ(invoke(main, "screen_marks_expect").value_or(false), nullptr);
    ASSERT_TRUE(open_popup(main));
    EXPECT_EQ(app.window("screen-marks-1"), nullptr);
    layer::Window* second = app.window("screen-marks-2");
    ASSERT_NE(second, nullptr);
    // Let it settle: it must stay hidden.
    run_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(second->is_visible());

    EXPECT_EQ(invoke(main, "screen_marks_show", {{"id", 0}}).value_or(nullptr), false);
    EXPECT_EQ(invoke(main, "screen_marks_show", {{"id", 4000000000u}}).value_or(nullptr), false);
    EXPECT_EQ(invoke(main, "screen_marks_displays").value_or(nullptr),
              json::parse(R"({"displays":[],"cursor":null})"));
    EXPECT_EQ(invoke(main, "screen_marks_close").value_or(false), nullptr);
    EXPECT_TRUE(screen_marks::marks_windows(app).empty());
    EXPECT_EQ(invoke(main, "screen_marks_close").value_or(false), nullptr);

    // Without an announcement the next pop-up is a huddle window again.
    ASSERT_TRUE(open_popup(main));
    EXPECT_NE(app.window("huddle-1"), nullptr);
  });
}

TEST_F(ShellApp, ReloadingTheMainPageClosesHuddleWindowsAndTheOverlay) {
  run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(open_popup(main));
    ASSERT_EQ(invoke(main, "screen_marks_expect").value_or(false), nullptr);
    ASSERT_TRUE(open_popup(main));
    ASSERT_NE(app.window("huddle-1"), nullptr);
    ASSERT_NE(app.window("screen-marks-1"), nullptr);

    webkit_web_view_reload(main->web_view());
    EXPECT_TRUE(run_until([&] {
      return huddle_window::huddle_windows(app).empty() && screen_marks::marks_windows(app).empty();
    }));
    EXPECT_NE(main_window(app), nullptr);
  });
}

TEST_F(ShellApp, ClosingTheMainWindowHidesItWhileClosingToTheTrayIsOn) {
  bool still_there = false;
  run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    // The page tells the shell its stored choice when it starts, so the choice is made there:
    // a command sent before the page's own start-up would be overwritten by it.
    ASSERT_TRUE(run_js(main->web_view(), "localStorage.setItem('pellmora.closeToTray.v1', 'on')"));
    webkit_web_view_reload(main->web_view());
    ASSERT_TRUE(run_until([&] { return app.state<tray::TrayState>().close_to_tray.load(); }))
        << "the page never turned closing to the tray on";
    gtk_window_close(main->gtk_window());
    EXPECT_TRUE(run_until([&] { return !main->is_visible(); }));
    run_until([] { return false; }, std::chrono::milliseconds(200));
    still_there = app.window("main") == main;
  });
  EXPECT_TRUE(still_there);
}

TEST_F(ShellApp, ClosingTheMainWindowOtherwiseEndsTheProgramAfterTheExitSteps) {
  const auto file = m_dir.path() / "config" / "app.pellmora.desktop" / "huddle-window.json";
  pid_t inhibitor = -1;
  pid_t wsl_hold = -1;
  bool ended_by_close = false;
  const int code = run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);

    // Keep the computer awake whatever the power supply says, so an inhibitor runs.
    auto settings = invoke(main, "keep_awake_set",
                           {{"settings",
                             {{"once", nullptr},
                              {"schedules", json::array()},
                              {"whileAgents", false},
                              {"onlyOnPower", false},
                              {"keepDisplay", false}}}});
    ASSERT_TRUE(settings) << settings.error();
    auto once = invoke(main, "keep_awake_once");
    ASSERT_TRUE(once) << once.error();
    EXPECT_EQ((*once)["active"], true);
    auto& keep = app.state<keep_awake::KeepAwake>();
    {
      std::lock_guard lock(keep.hold_lock);
      ASSERT_TRUE(keep.hold.has_value());
      inhibitor = keep.hold->hold.pid();
    }
    wsl_hold = hold_keep_alive(app);
    ASSERT_GT(wsl_hold, 0);

    ASSERT_TRUE(open_popup(main));
    layer::Window* huddle = app.window("huddle-1");
    ASSERT_NE(huddle, nullptr);
    ASSERT_TRUE(run_until([&] { return huddle->is_visible() && placed(huddle); }));
    huddle->set_position({250, 150});
    ASSERT_TRUE(run_until([&] {
      auto last = huddle_window::recorded();
      return last && last->x == 250 && last->y == 150;
    }));

    ASSERT_TRUE(alive(inhibitor));
    ASSERT_TRUE(alive(wsl_hold));
    gtk_window_close(main->gtk_window());
    ended_by_close = run_until([&] { return app.windows().empty(); });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ended_by_close);
  // The exit steps ran: the place is on disk, the inhibitor and the keep-alive are gone.
  auto saved = huddle_window::load(file);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->x, 250);
  EXPECT_EQ(saved->y, 150);
  EXPECT_FALSE(alive(inhibitor));
  EXPECT_FALSE(alive(wsl_hold));
}

// What a session's end, a shutdown or `kill` sends: each quits as Quit does, so the page goes
// first and the exit steps stop the children. From then on a signal has its default effect:
// a second one ends the program at once.
TEST_F(ShellApp, ATerminatingSignalQuitsAsQuitDoes) {
  auto handled = [](int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
  };
  for (int signal : quit_on_signal::kSignals) {
    SCOPED_TRACE(strsignal(signal));
    // As a desktop session starts the program, whatever started this test.
    const ScopedDisposition defaults[] = {{SIGTERM, SIG_DFL}, {SIGINT, SIG_DFL}, {SIGHUP, SIG_DFL}};
    pid_t wsl_hold = -1;
    bool handled_while_running = true;
    bool page_left = false;
    bool default_while_quitting = false;
    const int code = run([&](layer::App& app) {
      layer::Window* main = main_window(app);
      ASSERT_NE(main, nullptr);
      wsl_hold = hold_keep_alive(app);
      ASSERT_GT(wsl_hold, 0);
      for (int each : quit_on_signal::kSignals)
        handled_while_running = handled_while_running && handled(each);
      ASSERT_EQ(::kill(::getpid(), signal), 0);
      page_left = run_until([&] { return main->page_left(); });
      default_while_quitting = true;
      for (int each : quit_on_signal::kSignals)
        default_while_quitting = default_while_quitting && !handled(each);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(handled_while_running);
    EXPECT_TRUE(page_left) << "the page never went";
    EXPECT_TRUE(default_while_quitting);
    EXPECT_FALSE(alive(wsl_hold));
  }
}

// nohup starts the program ignoring SIGHUP, a shell's background job ignoring SIGINT: that
// was asked for, so those stay ignored while the others still quit.
TEST_F(ShellApp, ASignalIgnoredAtStartStaysIgnored) {
  const ScopedDisposition nohup[] = {{SIGTERM, SIG_DFL}, {SIGINT, SIG_DFL}, {SIGHUP, SIG_IGN}};
  bool hangup_ignored = false;
  bool page_left = false;
  const int code = run([&](layer::App& app) {
    layer::Window* main = main_window(app);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
    run_until([] { return false; }, std::chrono::milliseconds(300));
    hangup_ignored = !main->page_left();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    page_left = run_until([&] { return main->page_left(); });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(hangup_ignored);
  EXPECT_TRUE(page_left);
  struct sigaction action {};
  sigaction(SIGHUP, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
}

TEST_F(ShellApp, AHuddleWindowThatNeverMovedLeavesNoPlaceBehind) {
  run([&](layer::App& app) { open_and_close(app); });
  EXPECT_FALSE(std::filesystem::exists(geometry_file()));
}

TEST_F(ShellApp, AKeptPlaceIsUsedAndWrittenBackUnchanged) {
  const std::string kept = R"({"x":150.0,"y":130.0,"width":640.0,"height":400.0})";
  std::filesystem::create_directories(geometry_file().parent_path());
  std::ofstream(geometry_file()) << kept;
  run([&](layer::App& app) {
    const auto window = open_and_close(app);
    EXPECT_EQ(window, (huddle_window::Placement{150, 130, 640, 400}));
  });
  EXPECT_EQ(shell_testing::read(geometry_file()), kept);
}

TEST_F(ShellApp, ARunWithoutHuddleWindowsLeavesTheGeometryFileAlone) {
  const auto file = m_dir.path() / "config" / "app.pellmora.desktop" / "huddle-window.json";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << R"({"x":1.0,"y":2.0,"width":700.0,"height":500.0})";
  run([&](layer::App& app) { ASSERT_NE(main_window(app), nullptr); });
  EXPECT_EQ(shell_testing::read(file), R"({"x":1.0,"y":2.0,"width":700.0,"height":500.0})");
}

} // namespace
} // namespace pellmora
