/*
 * Runs one app with real web views for a whole test suite and records what reaches its native
 * side. SetUpTestSuite builds the app around a command handler, a page source and callbacks that
 * write to shared static records; SetUp then removes leftover windows and empties most of those
 * records before each test. Tests open a window and run scripts in it, and the waiting helpers
 * turn the main loop until the web view reports back, so they belong on the thread that runs that
 * loop. Worker tasks send some answers, and the recorded lists and counts are guarded by one
 * mutex. A small local web server supplies a page from outside the app that tries to reach the
 * bridge.
 */
#include "layer_fixture.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "core/serve.hpp"
#include "layer/page_script.hpp"
#include "layer/runtime.hpp"

namespace pellmora::testing {
namespace fs = std::filesystem;
using nlohmann::json;

// One app serves every test in the suite, so whatever a test leaves behind must be undone in
// SetUp.
std::unique_ptr<layer::App> LayerTest::s_app;
fs::path LayerTest::s_temp;
// Held by the code in this file whenever it touches the lists and the call counts below. The
// permission counter is atomic instead, as its callback adds to it without the lock.
std::mutex LayerTest::s_mutex;
std::map<std::string, int> LayerTest::s_calls;
std::vector<std::string> LayerTest::s_opened;
std::vector<std::string> LayerTest::s_events;
std::vector<std::string> LayerTest::s_other_events;
std::atomic<int> LayerTest::s_permission_asks{0};
std::vector<std::chrono::steady_clock::time_point> LayerTest::s_arrivals;

namespace {

// Pages are read from the source folder while the tests run, so the sources must still be where
// they were compiled.
const fs::path kPages = fs::path(__FILE__).parent_path();

// A file that can't be opened gives an empty string, not an error, so a missing page shows up as
// one that never becomes ready.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The byte at `i` of the raw bodies the tests send.
unsigned char body_byte(std::size_t i) {
  // The sending page must use the same formula. Index 0 gives 7, 8 gives 255, and 9 gives 286,
  // which wraps to 30.
  return static_cast<unsigned char>((i * 31 + 7) & 255);
}

// `n` characters of text with characters that JSON must escape.
std::string sized_text(std::size_t n) {
  // The pattern is plain ASCII, so characters and bytes are the same number and the final cut
  // can't split a character.
  static constexpr std::string_view kPattern = "abc \"quoted\" \\ line\n\ttab ";
  std::string text;
  text.reserve(n + kPattern.size());
  while (text.size() < n)
    text += kPattern;
  // The loop overshoots by less than one pattern, which the reserve allows for. With 25 characters
  // in the pattern, a size of 30 is built as 50 and cut to 30.
  text.resize(n);
  return text;
}

void count(const std::string& command) {
  std::lock_guard lock(LayerTest::s_mutex);
  ++LayerTest::s_calls[command];
}

// Answers true for each command it knows, even one it rejects for bad arguments, and false only
// for an unknown name, which it leaves unanswered.
bool handle(layer::Invocation&& call) {
  const std::string& c = call.command;
  if (c == "echo") {
    count(c);
    call.resolve(call.args.json());
  } else if (c == "noop") {
    call.resolve(nullptr);
  } else if (c == "timed_noop") {
    {
      std::lock_guard lock(LayerTest::s_mutex);
      // The time is taken before answering, so the gap between two entries spans a full round trip
      // when the page awaits each call.
      LayerTest::s_arrivals.push_back(std::chrono::steady_clock::now());
    }
    call.resolve(nullptr);
  } else if (c == "record") {
    // The ordered type keeps keys as inserted, while plain json sorts them; `y` before `x` makes a
    // lost order visible.
    nlohmann::ordered_json record;
    record["version"] = "1.2.0";
    record["channel"] = "stable";
    record["at"] = {{"y", 2}, {"x", 1}};
    call.resolve(std::move(record));
  } else if (c == "whoami") {
    call.resolve(call.window);
  } else if (c == "fail") {
    auto message = call.args.string("message");
    // Rejects either way: with the given message, or with the reader's own error when the message
    // is missing or not a string.
    call.reject(message ? *message : message.error());
  } else if (c == "needs_name") {
    auto name = call.args.string("name");
    call.answer(name ? json(*name) : result<json>(fail(name.error())));
  } else if (c == "stream") {
    auto progress = call.args.channel("progress");
    auto total = call.args.u32("count");
    if (!progress || !total) {
      call.reject(!progress ? progress.error() : total.error());
      return true;
    }
    // Sent from a worker thread, as long-running commands do.
    layer::spawn_task([channel = *progress, total = *total, responder = call.responder] {
      for (std::uint32_t i = 0; i < total; ++i)
        channel.send({{"i", i}});
      // Sent from the same task after the last message, so the answer comes behind all of them.
      responder.resolve("done");
    });
  } else if (c == "sized") {
    // Answers `n` characters: now, later from a task, or as an error, as `how` says.
    auto n = call.args.u32("n");
    auto how = call.args.string("how");
    if (!n || !how) {
      call.reject(!n ? n.error() : how.error());
      return true;
    }
    std::string text = sized_text(*n);
    // Any value of `how` other than `now` and `task` gets the text back as an error.
    if (*how == "now") {
      call.resolve(std::move(text));
    } else if (*how == "task") {
      layer::spawn_task(
          [text = std::move(text), responder = call.responder] { responder.resolve(text); });
    } else {
      call.reject(std::move(text));
    }
  } else if (c == "sized_stream") {
    auto progress = call.args.channel("progress");
    auto n = call.args.u32("n");
    auto total = call.args.u32("count");
    if (!progress || !n || !total) {
      call.reject("Give a channel, a size and a count.");
      return true;
    }
    layer::spawn_task(
        [channel = *progress, text = sized_text(*n), total = *total, responder = call.responder] {
          for (std::uint32_t i = 0; i < total; ++i)
            channel.send({{"i", i}, {"text", text}});
          responder.resolve(text);
        });
  } else if (c == "task") {
    layer::spawn_task([responder = call.responder] {
      // Waits for the pool's result inside a task, so the main loop stays free meanwhile.
      auto value = layer::blocking([] { return 6 * 7; });
      responder.answer(value ? json(*value) : result<json>(fail(value.error())));
    });
  } else if (c == "raw") {
    count(c);
    // Tests whether there is a body at all. An empty one passes and is answered with size 0 and
    // `intact` true.
    if (!call.body) {
      call.reject("Send the recording as raw bytes.");
      return true;
    }
    bool intact = true;
    for (std::size_t i = 0; i < call.body->size(); ++i) {
      if (static_cast<unsigned char>((*call.body)[i]) != body_byte(i)) {
        intact = false;
        break;
      }
    }
    json headers = json::object();
    for (const auto& [name, value] : call.headers)
      headers[name] = value;
    call.resolve({{"size", call.body->size()},
                  {"intact", intact},
                  {"headers", headers},
                  {"window", call.window}});
  } else {
    return false;
  }
  return true;
}

std::optional<PageResponse> test_page(const std::string& csp, std::string_view path) {
  // An empty path and the root both give the main test page. `/other.html` has the same content
  // under another address, the script carries no policy of its own, and any other path has no
  // page.
  if (path == "/" || path.empty() || path == "/layer.html") {
    return PageResponse{"/layer.html", read_file(kPages / "layer_page.html"),
                        "text/html; charset=utf-8", csp};
  }
  if (path == "/other.html") {
    return PageResponse{"/other.html", read_file(kPages / "layer_page.html"),
                        "text/html; charset=utf-8", csp};
  }
  if (path == "/layer.js") {
    return PageResponse{"/layer.js", read_file(kPages / "layer_page.js"),
                        "text/javascript; charset=utf-8", ""};
  }
  return std::nullopt;
}

// Shared by run_js and its callback. Whichever lets go last frees it, so a script that finishes
// after the time limit still has somewhere to write.
struct JsWait {
  bool done = false;
  result<json> value;
};

void js_done_cb(GObject* source, GAsyncResult* res, gpointer data) {
  // Takes over the heap-allocated pointer made in run_js, so it is freed on every way out.
  std::unique_ptr<std::shared_ptr<JsWait>> holder(static_cast<std::shared_ptr<JsWait>*>(data));
  auto& wait = **holder;
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
  // A null value means the call failed or the script threw; the message then becomes the result's
  // error.
  if (!value) {
    wait.value = fail(error ? error->message : "the script failed");
    if (error)
      g_error_free(error);
  } else {
    // Undefined has no JSON form, so a script that returns nothing reads as null.
    if (jsc_value_is_undefined(value)) {
      wait.value = json();
    } else {
      char* text = jsc_value_to_json(value, 0);
      // With exceptions off, unreadable text gives a discarded value instead of throwing through
      // the C code that called this.
      wait.value = text ? json::parse(text, nullptr, false) : json();
      g_free(text);
    }
    g_object_unref(value);
  }
  // Set on failure too; otherwise run_js would wait out its whole limit.
  wait.done = true;
}

// Each attempt has its own try block, so one refusal doesn't stop the next from being made and
// noted. The findings go to `window.result` and, when the page is framed, to the parent as a
// message.
constexpr const char* kRemotePage = R"HTML(<!doctype html><meta charset="utf-8"><script>
(async () => {
const out = {hasBridge: typeof window.__PELLMORA__ !== "undefined",
             shell: window.__PELLMORA_SHELL__ === true};
const handlers = window.webkit && window.webkit.messageHandlers;
const handler = handlers && handlers.pellmora;
out.hasHandler = !!handler;
if (handler) {
  try {
    out.reply = await handler.postMessage(JSON.stringify({k: "0".repeat(64), t: "invoke",
      p: "x", c: 1, cmd: "echo", args: {from: "remote"}}));
  } catch (e) { out.error = String(e && e.message || e); }
  try {
    await handler.postMessage(JSON.stringify({t: "emit", label: "main", event: "ping", payload: "forged"}));
  } catch (e) { out.emitError = String(e && e.message || e); }
}
// The page's way to the bridge world: an event on the top window.
try {
  const request = new CustomEvent("pellmora:send", {cancelable: true,
    detail: "1" + JSON.stringify({t: "invoke", p: "x", c: 1, cmd: "echo", args: {}})});
  out.relayTaken = !window.top.dispatchEvent(request);
} catch (e) { out.relayError = e.name; }
try {
  const r = await fetch("app://localhost/__pellmora/invoke/raw", {method: "POST", body: "x",
    headers: {"x-pellmora-key": "0".repeat(64)}});
  out.fetchStatus = r.status;
} catch (e) { out.fetchError = String(e); }
window.result = out;
if (window.parent !== window) window.parent.postMessage(out, "*");
})();
</script><p>remote</p>)HTML";

void remote_page_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
  soup_server_message_set_status(msg, 200, nullptr);
  // Static memory means the server keeps the pointer without copying, which suits a constant that
  // lives as long as the program.
  soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, kRemotePage,
                                   std::strlen(kRemotePage));
}

} // namespace

RemotePage::RemotePage() {
  m_server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(m_server, nullptr, remote_page_cb, nullptr, nullptr);
  GError* error = nullptr;
  soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
  EXPECT_EQ(error, nullptr);
  GSList* uris = soup_server_get_uris(m_server);
  m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

RemotePage::~RemotePage() {
  soup_server_disconnect(m_server);
  g_object_unref(m_server);
}

std::string RemotePage::url(const char* path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// The condition is checked before the loop first turns and once more after the last turn, so one
// met at the limit still counts. A condition that is never true makes this a pause during which
// events are still handled.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Wakes the loop now and then so the limit is noticed while nothing happens.
  const guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      met = false;
      break;
    }
    // Sleeps until something is ready, at most about 20 ms because of the tick. A slow callback
    // can still carry the wait past the limit.
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return met;
}

result<json> run_js(WebKitWebView* view, const std::string& body, std::chrono::milliseconds limit,
                    const char* world) {
  auto wait = std::make_shared<JsWait>();
  // The callback gets its own heap copy of the shared pointer, because it may run after this
  // function has given up and returned.
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, world, nullptr,
                                                 nullptr, js_done_cb,
                                                 new std::shared_ptr<JsWait>(wait));
  if (!run_until([&] { return wait->done; }, limit))
    return fail("the script didn't finish");
  return wait->value;
}

// A failed script or any answer but a true boolean counts as not yet. Each try may take two
// seconds and the limit is checked only between tries, so the wait can run over by about that
// much.
bool until_true(WebKitWebView* view, const std::string& body, std::chrono::milliseconds limit) {
  return run_until(
      [&] {
        auto answer = run_js(view, body, std::chrono::seconds(2));
        return answer && *answer == json(true);
      },
      limit);
}

void LayerTest::SetUpTestSuite() {
  if (s_app)
    return;
  char pattern[] = "/tmp/pellmora-layer-XXXXXX";
  // mkdtemp fills in the X characters in place, which is why the pattern is a writable array.
  s_temp = mkdtemp(pattern);
  // The pages run under the program's own policy, as served for its main page.
  AppContext context = build_context(embedded_assets());
  // The policy has to be read now, since the context is moved into the app at the end.
  auto main_page = serve(context, "/index.html");
  ASSERT_TRUE(main_page.has_value());
  const std::string csp = main_page->csp;
  ASSERT_FALSE(csp.empty());

  layer::Builder builder;
  builder.invoke_handler(handle)
      .page_source([csp](std::string_view path) { return test_page(csp, path); })
      .url_opener([](const std::string& url) -> result<void> {
        std::lock_guard lock(s_mutex);
        // Links are only noted, so no browser is started by a test.
        s_opened.push_back(url);
        return {};
      })
      .on_permission([](layer::Window&, const layer::PermissionRequest& request) {
        ++s_permission_asks;
        // Media requests are granted and any other kind is left unanswered, yet each one is
        // counted.
        return request.kind == layer::PermissionKind::Media ? layer::PermissionAnswer::Allow
                                                            : layer::PermissionAnswer::Unanswered;
      })
      .on_window_event([](layer::Window& window, layer::WindowEvent& event) {
        const char* kind = nullptr;
        switch (event.kind) {
        case layer::WindowEventKind::CloseRequested:
          kind = "close-requested";
          // A window labelled `keep-1`, say, records its close request and stays open. SetUp
          // destroys windows outright, so it can still remove this one.
          if (window.label().starts_with("keep"))
            event.prevent_close();
          break;
        case layer::WindowEventKind::Destroyed:
          kind = "destroyed";
          break;
        default: {
          // Moves, sizes and focus come as the window manager pleases: kept apart.
          std::string what = window.label() + ":";
          if (event.kind == layer::WindowEventKind::Moved) {
            what += "moved " + std::to_string(event.position.x) + "," +
                    std::to_string(event.position.y);
          } else if (event.kind == layer::WindowEventKind::Resized) {
            what += "resized " + std::to_string(event.size.width) + "x" +
                    std::to_string(event.size.height);
          } else {
            what += event.focused ? "focused" : "unfocused";
          }
          std::lock_guard lock(s_mutex);
          s_other_events.push_back(what);
          // Leaves before the shared ending, so these never enter s_events, where tests may
          // compare the exact sequence.
          return;
        }
        }
        std::lock_guard lock(s_mutex);
        s_events.push_back(window.label() + ":" + kind);
      })
      .web_storage(s_temp / "data", s_temp / "cache");
  auto built = builder.build(std::move(context));
  ASSERT_TRUE(built.has_value()) << built.error();
  s_app = std::move(*built);
}

void LayerTest::TearDownTestSuite() {
  s_app.reset();
  // Gives work left over from the closed app 50 ms on the loop before its storage folder is
  // deleted.
  run_until([] { return false; }, std::chrono::milliseconds(50));
  std::error_code ec;
  // The error code form doesn't throw, so files that can't be deleted don't fail the suite.
  fs::remove_all(s_temp, ec);
}

void LayerTest::SetUp() {
  ASSERT_TRUE(s_app);
  for (auto* w : s_app->windows())
    w->destroy();
  // Waits for the old windows to be gone before the records are emptied, or their destroyed events
  // could land in the next test. s_arrivals is not cleared here, so a test that times calls must
  // do it.
  ASSERT_TRUE(run_until([] { return s_app->windows().empty(); }));
  std::lock_guard lock(s_mutex);
  s_calls.clear();
  s_opened.clear();
  s_events.clear();
  s_other_events.clear();
  s_permission_asks = 0;
}

layer::Window* LayerTest::open(const std::string& label, const std::string& page,
                               std::function<void(layer::WindowOptions&)> adjust) {
  layer::WindowOptions options;
  options.label = label;
  options.url = page.find(':') == std::string::npos ? layer::page_url(page) : page;
  options.title = label;
  options.size = layer::LogicalSize{640, 480};
  // Runs after the defaults are set, so a test can override any of them.
  if (adjust)
    adjust(options);
  auto built = s_app->build_window(std::move(options));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
  if (!built)
    return nullptr;
  layer::Window* window = *built;
  // A blank starting document can already be complete, so the address is checked too. The app's
  // own pages must also raise `pageReady`; outside pages can't be expected to.
  const bool loaded =
      until_true(window->web_view(),
                 "return document.readyState === 'complete' && location.href !== 'about:blank' && "
                 "(window.pageReady === true || !location.href.startsWith('app:'));");
  // A page that doesn't load fails the test, but its window is still returned. Null comes back
  // only when no window was built.
  EXPECT_TRUE(loaded) << "the page in " << label << " didn't load";
  return window;
}

// A script error is reported as a test failure and read as null, so the test carries on to its own
// comparison.
json LayerTest::eval(layer::Window* window, const std::string& body) {
  auto value = js(window, body);
  EXPECT_TRUE(value.has_value()) << (value ? "" : value.error());
  return value ? *value : json();
}

int LayerTest::calls(const std::string& command) {
  std::lock_guard lock(s_mutex);
  // Only `echo` and `raw` are counted by the handler, so any other command reads 0 even after it
  // ran.
  auto it = s_calls.find(command);
  return it == s_calls.end() ? 0 : it->second;
}

std::vector<std::string> LayerTest::opened_urls() {
  std::lock_guard lock(s_mutex);
  // Returns a copy made under the lock, so the caller can read it while new entries arrive.
  return s_opened;
}

std::vector<std::string> LayerTest::window_events() {
  std::lock_guard lock(s_mutex);
  return s_events;
}

bool LayerTest::saw_event(const std::string& what) {
  std::lock_guard lock(s_mutex);
  // The text must match in full, as in `main:resized 640x480`; only moves, sizes and focus changes
  // are kept here.
  return std::find(s_other_events.begin(), s_other_events.end(), what) != s_other_events.end();
}

} // namespace pellmora::testing
