/*
 * Hands each event to one process-wide sink. Emitting copies the shared pointer under the mutex
 * and calls through the copy after unlocking, so a sink replaced during a call stays alive until
 * that call returns. Events emitted before a sink is set are dropped.
 */
#include "shell/events.hpp"

#include <memory>
#include <mutex>

namespace pellmora::events {
namespace {

std::mutex g_mutex;
std::shared_ptr<const Sink> g_sink;

void deliver(const std::string& label, const std::string& event, const nlohmann::json& payload) {
  std::shared_ptr<const Sink> sink;
  {
    std::lock_guard lock(g_mutex);
    sink = g_sink;
  }
  // Called outside the lock so a sink may emit again.
  if (sink && *sink)
    (*sink)(label, event, payload);
}

} // namespace

void set_sink(Sink sink) {
  auto next = std::make_shared<const Sink>(std::move(sink));
  std::lock_guard lock(g_mutex);
  g_sink = std::move(next);
}

void emit_all(const std::string& event, const nlohmann::json& payload) {
  deliver("", event, payload);
}

void emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload) {
  deliver(label, event, payload);
}

} // namespace pellmora::events
