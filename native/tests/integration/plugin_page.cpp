/*
 * Runs a small web page inside a real application for a whole test suite. The suite set-up starts
 * a private bus and a temporary folder, then builds one application whose page source answers from
 * two strings held in memory. Those pieces sit in static members, so each test adds just its own
 * window, waits for the page to say it is ready, and destroys the window afterwards. Tests reach
 * the application by running script in that window.
 */
#include "plugin_page.hpp"

#include <cstdlib>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "core/serve.hpp"
#include "layer/page_script.hpp"
#include "layer_fixture.hpp"

namespace pellmora::testing {

void PluginPageTest::start_suite(const std::string& name, const std::string& script,
                                 const Configure& configure) {
  s_name = name;
  s_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  // Bringing the private bus up unsets DISPLAY; the windows still need it.
  const char* display = g_getenv("DISPLAY");
  // Copied into a string because the environment's own storage may not outlive the variable being
  // unset.
  const std::string kept = display ? display : "";
  g_test_dbus_up(s_bus);
  if (!kept.empty())
    g_setenv("DISPLAY", kept.c_str(), TRUE);
  s_address = g_test_dbus_get_bus_address(s_bus);
  std::string pattern = "/tmp/pellmora-" + name + "-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so the string must be writable; s_temp then
  // takes its own copy of the finished path.
  s_temp = mkdtemp(pattern.data());

  AppContext context = build_context(embedded_assets());
  auto main_page = serve(context, "/index.html");
  ASSERT_TRUE(main_page.has_value());
  const std::string csp = main_page->csp;
  const std::string page = "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>" + name +
                           "</title><script src=\"/" + name + ".js\"></script></head><body><p>" +
                           name + " test page</p></body></html>";
  layer::Builder builder;
  configure(builder, s_address);
  builder.invoke_handler([](layer::Invocation&&) { return false; })
      .page_source([=](std::string_view path) -> std::optional<PageResponse> {
        // With the name "plugins", "/plugins.js" gives the script and any other path gives the
        // page, which carries the real main page's content policy.
        if (path == "/" + name + ".js")
          return PageResponse{std::string(path), script, "text/javascript; charset=utf-8", ""};
        return PageResponse{"/" + name + ".html", page, "text/html; charset=utf-8", csp};
      })
      .web_storage(s_temp / "data", s_temp / "cache");
  auto built = builder.build(std::move(context));
  ASSERT_TRUE(built.has_value()) << built.error();
  s_app = std::move(*built);
}

void PluginPageTest::stop_suite() {
  // The application goes first, while its bus is still up, and gets 50 ms to finish pending work
  // before the bus stops.
  s_app.reset();
  run_until([] { return false; }, std::chrono::milliseconds(50));
  g_test_dbus_down(s_bus);
  g_object_unref(s_bus);
  std::error_code ec;
  std::filesystem::remove_all(s_temp, ec);
}

void PluginPageTest::SetUp() {
  ASSERT_TRUE(s_app);
  layer::WindowOptions options;
  options.label = "main";
  options.url = layer::page_url(s_name + ".html");
  options.title = s_name;
  options.size = layer::LogicalSize{640, 480};
  auto built = s_app->build_window(std::move(options));
  ASSERT_TRUE(built.has_value()) << built.error();
  m_window = *built;
  ASSERT_TRUE(until_true(m_window->web_view(), "return window.pageReady === true;"))
      << "the test page didn't load";
}

void PluginPageTest::TearDown() {
  for (auto* w : s_app->windows())
    w->destroy();
  run_until([] { return s_app->windows().empty(); });
}

nlohmann::json PluginPageTest::call(const std::string& command, const std::string& args_js) {
  // A refused command becomes an ordinary {ok: false} value here, so the expectation below fails
  // just when the script itself couldn't run.
  auto answer = run_js(m_window->web_view(),
                       "try { return {ok: true, value: await window.__PELLMORA__.invoke(" +
                           nlohmann::json(command).dump() + ", " + args_js +
                           ")}; } catch (e) { return {ok: false, error: String(e)}; }");
  EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error());
  return answer ? *answer : nlohmann::json();
}

} // namespace pellmora::testing
