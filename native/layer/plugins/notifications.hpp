#pragma once
// Desktop notifications through the freedesktop notification service on the session bus.
// A click on a notification (its default action) hands the notification's `extra` back
// to the window that raised it. Main thread only.
//
// Page commands ("plugin:notification|<command>"):
//   is_permission_granted            -> true (a desktop program may always notify here)
//   request_permission               -> "granted"
//   notify {title, body?, sound?, extra?}  -> null once the desktop took it
// Event to the raising window when a notification is clicked:
//   "notification:clicked" {extra}

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "layer/plugin.hpp"

namespace pellmora::plugins::notifications {

inline constexpr const char* kClickedEvent = "notification:clicked";

struct Notification {
  std::string title;
  std::string body;
  std::optional<std::string> sound; // a sound-theme name, e.g. "message-new-instant"
  nlohmann::json extra;             // handed back on click; null when none
  std::string source;               // label of the window that raised it
};

// Reads {title, body?, sound?, extra?} as pages send it.
result<Notification> from_json(const nlohmann::json& args, std::string source);

using ClickHandler = std::function<void(const std::string& source, const nlohmann::json& extra)>;
using Done = std::function<void(result<std::uint32_t> id)>;

namespace detail {
struct NotifierState;
}

class Notifier {
public:
  // `bus_address` empty: the session bus. Connects on first use.
  explicit Notifier(ClickHandler on_click, std::string bus_address = {});
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Sends the notification; `done` gets the service's id for it or an error sentence.
  void notify(Notification notification, Done done);

private:
  std::shared_ptr<detail::NotifierState> m_state;
};

class NotificationPlugin : public layer::Plugin {
public:
  explicit NotificationPlugin(std::string bus_address = {})
      : m_bus_address(std::move(bus_address)) {}
  std::string name() const override { return "notification"; }
  result<> initialize(layer::App& app) override;
  bool handle(layer::App& app, layer::Invocation&& call) override;

private:
  std::string m_bus_address;
  std::unique_ptr<Notifier> m_notifier;
};

} // namespace pellmora::plugins::notifications
