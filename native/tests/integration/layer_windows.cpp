// Windows by label with real web views: events between pages, pop-ups, close requests,
// queries, staying on the program's pages, links that open outside, permissions, storage.

#include <sys/stat.h>

#include <libsoup/soup.h>

#include "layer/page_script.hpp"
#include "layer/runtime.hpp"
#include "layer_fixture.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;

// Runs a script that navigates: its answer may never come, so none is awaited for long.
void navigate(layer::Window* window, const std::string& script) {
  (void)run_js(window->web_view(), script + " return true;", std::chrono::seconds(2));
}

TEST_F(LayerTest, EventsReachEveryWindowOrOnlyTheirLabel) {
  auto* main = open("main");
  auto* tray = open("tray");
  auto count = [&](layer::Window* w) { return eval(w, "return window.received.length;"); };

  app().emit("ping", {{"to", "all"}});
  ASSERT_TRUE(run_until([&] { return count(main) == json(1) && count(tray) == json(1); }));

  app().emit_to("tray", "ping", "tray only");
  // Emitting from another thread goes through the main loop too.
  std::thread([] { s_app->emit_to("main", "ping", "main only"); }).join();
  ASSERT_TRUE(run_until([&] { return count(main) == json(2) && count(tray) == json(2); }));

  // Page to page: the tray panel tells the main window.
  EXPECT_EQ(eval(tray, "return await __PELLMORA__.emitTo('main', 'ping', {type: 'approval', "
                       "runId: 'r1', approve: true}) === undefined;"),
            json(true));
  ASSERT_TRUE(run_until([&] { return count(main) == json(3); }));

  EXPECT_EQ(eval(main, "return window.received;"),
            json({{{"to", "all"}},
                  "main only",
                  {{"type", "approval"}, {"runId", "r1"}, {"approve", true}}}));
  EXPECT_EQ(eval(tray, "return window.received;"), json({{{"to", "all"}}, "tray only"}));

  // An unlistened handler hears nothing more; an event for no window goes nowhere.
  eval(main, "window.stop = __PELLMORA__.listen('other', (e) => window.received.push(e)); "
             "window.stop(); return true;");
  app().emit("other", 1);
  app().emit_to("nobody", "ping", 2);
  app().emit_to("main", "ping", "barrier");
  ASSERT_TRUE(run_until([&] { return count(main) == json(4); }));
  EXPECT_EQ(eval(main, "return window.received[3];"), json("barrier"));
}

// Answers a page's window.open the way the huddle pop-out does.
layer::Window* open_popup(layer::Window& opener, const layer::NewWindowRequest& request) {
  static int next = 1;
  if (request.url != "about:blank")
    return nullptr;
  layer::WindowOptions options;
  options.label = "huddle-" + std::to_string(next++);
  options.title = "Huddle";
  options.size = layer::LogicalSize{380, 300};
  options.popup_of = &request;
  auto built = opener.app().build_window(std::move(options));
  return built ? *built : nullptr;
}

TEST_F(LayerTest, WindowOpenGivesTheOpenerAWindowItCanWrite) {
  auto* main =
      open("main", "layer.html", [](layer::WindowOptions& o) { o.on_new_window = open_popup; });
  const auto written = eval(main, R"JS(
    const popup = window.open("about:blank", "", "width=380,height=300");
    if (!popup) return null;
    popup.document.write("<p id='x'>written by the opener</p>");
    popup.document.close();
    return {text: popup.document.getElementById("x").textContent, handler: typeof popup.webkit,
            opener: await __PELLMORA__.invoke("whoami")};
  )JS");
  // No page world, the pop-up's included, has the message handler; the opener's bridge works.
  EXPECT_EQ(
      written,
      json({{"text", "written by the opener"}, {"handler", "undefined"}, {"opener", "main"}}));
  layer::Window* popup = nullptr;
  for (auto* w : app().windows()) {
    if (w->label().starts_with("huddle-"))
      popup = w;
  }
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(run_until([&] { return popup->is_visible(); }));
  // Other addresses are refused, and the page sees no window.
  EXPECT_EQ(eval(main, "return window.open('app://localhost/other.html') === null;"), json(true));
  EXPECT_EQ(app().windows().size(), 2u);

  // The opener closing its pop-up closes the native window.
  eval(main, R"JS(
    const again = window.open("about:blank");
    again.close();
    return true;
  )JS");
  ASSERT_TRUE(run_until([&] { return app().windows().size() == 2u; }));
}

TEST_F(LayerTest, WindowOpenWithoutAHandlerIsRefused) {
  auto* main = open("main");
  EXPECT_EQ(eval(main, "return window.open('about:blank') === null;"), json(true));
  EXPECT_EQ(app().windows().size(), 1u);
}

TEST_F(LayerTest, CloseRequestsCanBePreventedAndDestructionIsReported) {
  auto* keep = open("keep-open");
  auto* closes = open("closes");
  gtk_window_close(keep->gtk_window());
  gtk_window_close(closes->gtk_window());
  ASSERT_TRUE(run_until([&] { return app().window("closes") == nullptr; }));
  EXPECT_NE(app().window("keep-open"), nullptr);
  EXPECT_EQ(window_events(),
            (std::vector<std::string>{"keep-open:close-requested", "closes:close-requested",
                                      "closes:destroyed"}));
  // A forced close raises no close request.
  keep->destroy();
  EXPECT_EQ(app().window("keep-open"), nullptr);
  EXPECT_EQ(window_events().back(), "keep-open:destroyed");
  EXPECT_EQ(window_events().size(), 4u);
}

TEST_F(LayerTest, TheLoopEndsWhenTheLastWindowCloses) {
  open("main");
  bool exited = false;
  layer::post([] { s_app->window("main")->destroy(); });
  const int code = app().run(
      [&](layer::App&, layer::RunEvent event) { exited = event == layer::RunEvent::Exit; });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(exited);

  // exit() from another thread ends the loop with its code, windows still open.
  open("main");
  std::thread([] { s_app->exit(3); }).join();
  EXPECT_EQ(app().run(), 3);
}

TEST_F(LayerTest, WindowsAnswerQueriesAndChanges) {
  auto* w = open("sized", "layer.html", [](layer::WindowOptions& o) {
    o.size = layer::LogicalSize{700, 500};
    o.min_size = layer::LogicalSize{380, 300};
    o.position = layer::LogicalPosition{40, 60};
  });
  EXPECT_TRUE(run_until([&] {
    auto size = w->inner_size();
    return size && size->width == 700 && size->height == 500;
  }));
  EXPECT_TRUE(w->is_visible());
  EXPECT_FALSE(w->is_minimized());
  EXPECT_FALSE(w->is_maximized());
  EXPECT_FALSE(w->is_fullscreen());
  EXPECT_EQ(w->scale_factor(), 1.0);
  auto position = w->outer_position();
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(position->x, 40);
  EXPECT_EQ(position->y, 60);
  EXPECT_TRUE(w->outer_size().has_value());

  EXPECT_TRUE(run_until([] { return saw_event("sized:moved 40,60"); }));
  EXPECT_TRUE(run_until([] { return saw_event("sized:resized 700x500"); }));
  w->set_position(layer::LogicalPosition{300, 200});
  EXPECT_TRUE(run_until([] { return saw_event("sized:moved 300,200"); }));

  w->set_size(layer::LogicalSize{300, 200}); // below the minimum
  EXPECT_TRUE(run_until([&] {
    auto size = w->inner_size();
    return size && size->width == 380 && size->height == 300;
  }));
  EXPECT_TRUE(run_until([] { return saw_event("sized:resized 380x300"); }));

  w->hide();
  EXPECT_FALSE(w->is_visible());
  w->show();
  w->unminimize();
  w->set_focus();
  EXPECT_TRUE(w->is_visible());
  EXPECT_TRUE(w->set_ignore_cursor_events(true).has_value());

  // Labels are unique while a window lives.
  layer::WindowOptions twin;
  twin.label = "sized";
  twin.url = layer::page_url("layer.html");
  EXPECT_FALSE(app().build_window(twin).has_value());

  auto monitors = app().monitors();
  ASSERT_TRUE(monitors.has_value());
  ASSERT_FALSE(monitors->empty());
  EXPECT_EQ(monitors->front().size.width, 1920);
  EXPECT_EQ(monitors->front().size.height, 1080);
  EXPECT_EQ(monitors->front().scale_factor, 1.0);
}

TEST_F(LayerTest, PageLoadAndTitleHooksFire) {
  std::vector<std::string> loads, titles;
  auto* w = open("main", "layer.html", [&](layer::WindowOptions& o) {
    o.on_page_load = [&](layer::Window&, const std::string& url) { loads.push_back(url); };
    o.on_title = [&](layer::Window&, const std::string& title) { titles.push_back(title); };
  });
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads.front(), "app://localhost/layer.html");
  eval(w, "document.title = 'New title'; return true;");
  ASSERT_TRUE(run_until([&] { return !titles.empty() && titles.back() == "New title"; }));
  const auto before = loads.size();
  navigate(w, "location.reload();");
  ASSERT_TRUE(run_until([&] { return loads.size() > before; }));
}

TEST_F(LayerTest, ProgramWindowsStayOnTheProgramsPages) {
  RemotePage remote;
  auto* main = open("main");
  // A script sending the page to the web: the page stays, the address opens outside.
  navigate(main, "location.href = '" + remote.url("/away") + "';");
  ASSERT_TRUE(run_until([] { return !opened_urls().empty(); }));
  EXPECT_EQ(opened_urls(), std::vector<std::string>{remote.url("/away")});
  EXPECT_EQ(eval(main, "return location.href + ' ' + window.pageReady;"),
            json("app://localhost/layer.html true"));
  // Schemes that are neither ours nor the web's go nowhere; our own pages load.
  navigate(main, "location.href = 'file:///etc/passwd';");
  navigate(main, "location.href = 'app://localhost/other.html';");
  ASSERT_TRUE(
      until_true(main->web_view(),
                 "return location.pathname === '/other.html' && window.pageReady === true;"));
  EXPECT_EQ(main->url(), "app://localhost/other.html");
  EXPECT_EQ(opened_urls().size(), 1u);
  // A frame may still show a web page.
  EXPECT_EQ(eval(main, "return await new Promise((resolve) => {"
                       "  window.addEventListener('message', () => resolve(location.href));"
                       "  const frame = document.createElement('iframe');"
                       "  frame.src = '" +
                           remote.url("/frame.html") +
                           "';"
                           "  document.body.appendChild(frame);"
                           "});"),
            json("app://localhost/other.html"));
}

TEST_F(LayerTest, LinksThatAskForANewWindowOpenOutside) {
  auto* main = open("main");
  // The page's own late listener stops every default action, so nothing navigates; the
  // bridge's listener has already decided by then.
  eval(main, R"JS(
    window.addEventListener("click", (e) => e.preventDefault());
    window.clickLink = (href, target, init, handled) => {
      const a = document.createElement("a");
      a.href = href;
      if (target) a.target = target;
      const span = document.createElement("span");
      span.textContent = "link";
      a.appendChild(span);
      if (handled) a.addEventListener("click", (e) => e.preventDefault());
      document.body.appendChild(a);
      span.dispatchEvent(new MouseEvent("click", Object.assign({bubbles: true, cancelable: true,
        composed: true, button: 0}, init)));
      a.remove();
    };
    return true;
  )JS");
  eval(main, R"JS(
    clickLink("https://example.invalid/blank", "_blank", {});
    clickLink("https://example.invalid/ctrl", "", {ctrlKey: true});
    clickLink("http://example.invalid/shift", "", {shiftKey: true});
    clickLink("mailto:someone@example.invalid", "_blank", {});
    clickLink("tel:+15550100", "_blank", {});
    clickLink("https://example.invalid/plain", "", {});
    clickLink("https://example.invalid/meta", "_blank", {metaKey: true});
    clickLink("https://example.invalid/alt", "_blank", {altKey: true});
    clickLink("https://example.invalid/middle", "_blank", {button: 1});
    clickLink("https://example.invalid/handled", "_blank", {}, true);
    clickLink("app://localhost/other.html", "_blank", {});
    clickLink("ftp://example.invalid/file", "_blank", {});
    clickLink("https://example.invalid/last", "_blank", {});
    return true;
  )JS");
  ASSERT_TRUE(run_until([] {
    auto urls = opened_urls();
    return !urls.empty() && urls.back() == "https://example.invalid/last";
  }));
  EXPECT_EQ(opened_urls(), (std::vector<std::string>{
                               "https://example.invalid/blank", "https://example.invalid/ctrl",
                               "http://example.invalid/shift", "mailto:someone@example.invalid",
                               "tel:+15550100", "https://example.invalid/last"}));
  EXPECT_EQ(main->url(), "app://localhost/layer.html");
}

TEST_F(LayerTest, MediaPermissionOnlyForTheProgramsPages) {
  auto* main = open("main");
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(main->web_view()),
                                                  TRUE);
  const auto own = eval(main, R"JS(
    try {
      const stream = await navigator.mediaDevices.getUserMedia({audio: true});
      stream.getTracks().forEach((t) => t.stop());
      return "allowed";
    } catch (e) { return e.name; }
  )JS");
  EXPECT_EQ(own, json("allowed"));
  EXPECT_EQ(s_permission_asks.load(), 1);

  // A page from elsewhere is left to WebKit, which refuses; the program is never asked.
  RemotePage remote;
  auto* outside = open("outside", remote.url("/page.html"));
  const auto theirs = run_js(outside->web_view(), R"JS(
    try {
      await navigator.mediaDevices.getUserMedia({audio: true});
      return "allowed";
    } catch (e) { return e.name; }
  )JS");
  ASSERT_TRUE(theirs.has_value()) << theirs.error();
  EXPECT_EQ(*theirs, json("NotAllowedError"));
  EXPECT_EQ(s_permission_asks.load(), 1);
}

TEST_F(LayerTest, WebStorageLivesInPrivateFolders) {
  auto* main = open("main");
  EXPECT_EQ(eval(main, "localStorage.setItem('pellmora.test.v1', 'kept'); "
                       "return localStorage.getItem('pellmora.test.v1');"),
            json("kept"));
  for (const char* dir : {"data/webview", "cache/webview"}) {
    SCOPED_TRACE(dir);
    struct stat info {};
    ASSERT_EQ(::stat((temp_dir() / dir).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// Pages save what they hold as they go away (drafts, for one), so quitting lets every page go
// before the loop ends: what their pagehide handlers stored is there afterwards.
TEST_F(LayerTest, QuittingLetsEveryPageGoFirst) {
  auto* main = open("main");
  auto* tray = open("tray");
  for (auto* w : {main, tray}) {
    const std::string key = "'pellmora.test.left." + w->label() + "'";
    EXPECT_EQ(eval(w, "localStorage.removeItem(" + key +
                          "); addEventListener('pagehide', () => "
                          "localStorage.setItem(" +
                          key + ", document.visibilityState)); return true;"),
              json(true));
  }
  layer::post([] { s_app->exit(3); });
  // The exit steps run once the loop has ended: by then no window still shows its page.
  std::vector<std::string> showing;
  auto at_exit = [&](layer::App& app, layer::RunEvent) {
    for (auto* w : app.windows()) {
      if (w->shows_own_page())
        showing.push_back(w->label());
    }
  };
  EXPECT_EQ(app().run(at_exit), 3);
  EXPECT_EQ(showing, std::vector<std::string>{});
  EXPECT_TRUE(app().windows().empty());

  auto* after = open("after");
  EXPECT_EQ(eval(after, "return [localStorage.getItem('pellmora.test.left.main'), "
                        "localStorage.getItem('pellmora.test.left.tray')];"),
            json({"hidden", "hidden"}));
}

} // namespace
} // namespace pellmora::testing
