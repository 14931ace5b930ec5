#pragma once
// A real application under Xvfb with one test page and a private session bus, for the
// plugins that talk to desktop services over D-Bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "layer/app.hpp"

namespace pellmora::testing {

class PluginPageTest : public ::testing::Test {
protected:
  // Adds the suite's plugins (and anything else) to the builder; gets the bus address.
  using Configure = std::function<void(layer::Builder&, const std::string& bus_address)>;

  // For SetUpTestSuite: brings the bus up and builds the app serving "/{name}.html", which
  // loads `script` as "/{name}.js"; the script sets window.pageReady when it is done.
  static void start_suite(const std::string& name, const std::string& script,
                          const Configure& configure);
  static void stop_suite();

  void SetUp() override;
  void TearDown() override;

  // Invokes a command from the page: {ok, value} or {ok: false, error}. `args_js` is the
  // arguments as script source, so tests can pass what JSON can't say (undefined).
  nlohmann::json call(const std::string& command, const std::string& args_js);

  static inline GTestDBus* s_bus = nullptr;
  static inline std::string s_address;
  static inline std::filesystem::path s_temp;
  static inline std::unique_ptr<layer::App> s_app;
  static inline std::string s_name;
  layer::Window* m_window = nullptr;
};

} // namespace pellmora::testing
