#pragma once
// A real application of the window layer under Xvfb: test pages served through the app://
// scheme with the program's own content security policy, a command handler of test
// commands, and helpers that run the main loop until something holds.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "layer/app.hpp"

typedef struct _SoupServer SoupServer;

namespace pellmora::testing {

// Runs the main loop until `done` holds or `limit` passes (a safety net, not a timing).
bool run_until(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

// Runs `body` as an async function in the view's page (in the script world named `world`, the
// page's own when null) and answers its JSON value, or the script's error text. A script cut
// short by a navigation never answers: hence the limit.
result<nlohmann::json> run_js(WebKitWebView* view, const std::string& body,
                              std::chrono::milliseconds limit = std::chrono::seconds(30),
                              const char* world = nullptr);

// Evaluates `body` again and again until it answers true.
bool until_true(WebKitWebView* view, const std::string& body,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// An ordinary web server on this machine whose page tries every way into the bridge and
// leaves what happened in `window.result` (and posts it to its parent frame).
class RemotePage {
public:
  RemotePage();
  ~RemotePage();
  RemotePage(const RemotePage&) = delete;
  RemotePage& operator=(const RemotePage&) = delete;
  std::string url(const char* path) const;

private:
  SoupServer* m_server = nullptr;
  int m_port = 0;
};

class LayerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Opens a window on one of the test pages and waits for its script to run.
  layer::Window* open(const std::string& label, const std::string& page = "layer.html",
                      std::function<void(layer::WindowOptions&)> adjust = {});
  result<nlohmann::json> js(layer::Window* window, const std::string& body) {
    return run_js(window->web_view(), body);
  }
  // The value of `body` in the window, as a JSON value; the test fails on a script error.
  nlohmann::json eval(layer::Window* window, const std::string& body);

  static layer::App& app() { return *s_app; }
  static int calls(const std::string& command);
  static std::vector<std::string> opened_urls();
  // Close requests and destructions, in order.
  static std::vector<std::string> window_events();
  // A move, resize or focus change was reported, e.g. "main:moved 40,60".
  static bool saw_event(const std::string& what);
  static std::filesystem::path temp_dir() { return s_temp; }

public:
  static std::unique_ptr<layer::App> s_app;
  static std::filesystem::path s_temp;
  static std::mutex s_mutex;
  static std::map<std::string, int> s_calls;
  static std::vector<std::string> s_opened;
  static std::vector<std::string> s_events;
  static std::vector<std::string> s_other_events;
  static std::atomic<int> s_permission_asks;
  // When "timed_noop" calls reached the native side.
  static std::vector<std::chrono::steady_clock::time_point> s_arrivals;
};

} // namespace pellmora::testing
