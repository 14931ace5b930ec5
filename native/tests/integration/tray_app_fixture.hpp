#pragma once
// An application with the tray's records under Xvfb: the real embedded pages, a "main"
// window, a command handler that answers the panel page's "tray_state" and nothing else
// (so the page cannot move the panel under a test), and every native event recorded on
// its way to the pages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "layer/app.hpp"
#include "tests/unit/child_fakes.hpp"

namespace pellmora::testing {

struct SentEvent {
  std::string label, event;
  nlohmann::json payload;
};

class TrayApp : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static layer::App& app() { return *s_app; }
  // Events sent since the test began, optionally only those with one name.
  static std::vector<SentEvent> sent(const std::string& event = {});
  // Names of the commands the pages invoked.
  static std::vector<std::string> invoked();

  // A window of the program showing tray.html, with its bridge, and a record in the page
  // of the events it receives (window.__got: [{event, payload}]).
  static layer::Window* wait_for_page(layer::Window* window);
  static nlohmann::json received(layer::Window* window);

  // Runs the delayed hides that the panel has asked for so far.
  static int run_pending_hides();
  static std::size_t pending_hides();

  static std::atomic<int64_t> s_now;

private:
  static std::unique_ptr<layer::App> s_app;
  static std::unique_ptr<TempDir> s_dir;
  static std::mutex s_lock;
  static std::vector<SentEvent> s_sent;
  static std::vector<std::string> s_invoked;
  static std::vector<std::function<void()>> s_hides;
};

} // namespace pellmora::testing
