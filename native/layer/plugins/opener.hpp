#pragma once
// The link opener: opens addresses with the desktop's default handler and shows a file
// in its folder. Link clicks in pages reach the layer's own handling (page_script.hpp).
//
// Page commands ("plugin:opener|<command>"):
//   open_url {url}                 -> null; only http, https, mailto and tel addresses
//   reveal_item_in_dir {path}      -> null

#include <filesystem>
#include <functional>
#include <string>

#include "core/result.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::opener {

using Done = std::function<void(result<>)>;

// Shows the file selected in the file manager (org.freedesktop.FileManager1 ShowItems),
// or opens its folder with the default handler when no file manager answers.
// `bus_address` empty: the session bus. Main thread only.
void reveal(const std::filesystem::path& path, Done done, const std::string& bus_address = {});

class OpenerPlugin : public layer::Plugin {
public:
  explicit OpenerPlugin(std::string bus_address = {}) : m_bus_address(std::move(bus_address)) {}
  std::string name() const override { return "opener"; }
  bool handle(layer::App& app, layer::Invocation&& call) override;

private:
  std::string m_bus_address;
};

} // namespace pellmora::plugins::opener
