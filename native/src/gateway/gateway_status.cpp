/*
 * Builds the status record from two gateway runs and decides at start-up whether the background
 * service must be installed again. is_connected() and should_reinstall() only look at a reply's
 * JSON, and treat a missing or wrongly typed member as absent. refresh_gateway_service() puts the
 * checks that need no process first, then runs the gateway step by step, and stops at the first
 * answer that makes an install pointless.
 */
#include "gateway/gateway_status.hpp"

#include <cstdio>

#include "core/text.hpp"
#include "gateway/gateway_runner.hpp"
#include "gateway/service_owner.hpp"
#include "gateway/tool_path.hpp"

namespace pellmora::gateway {
namespace {

const std::vector<std::string> kStatus = {"status", "--json"};
const std::vector<std::string> kServiceStatus = {"service", "status", "--json"};
const std::vector<std::string> kServiceInstall = {"service", "install", "--json"};

// The string "true" and the number 1 count as false. get<bool>() is reached only for a boolean, so
// it can't throw.
bool member_is_true(const nlohmann::json& object, const char* key) {
  if (!object.is_object())
    return false;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

void report(const std::string& line) {
  std::fprintf(stderr, "Pellmora: %s\n", line.c_str());
}

} // namespace

nlohmann::json status_now() {
  if (!gateway_binary())
    return {{"available", false}};
  // Both runs are made even when the first fails, so the record can hold a service beside an
  // error. "error" carries the first run's message, while a failed second run shows as a null
  // "service". Each run may take the full time limit.
  Outcome status = run_gateway(kStatus);
  Outcome service = run_gateway(kServiceStatus);
  nlohmann::json record;
  record["available"] = true;
  record["error"] = status ? nlohmann::json() : nlohmann::json(status.error());
  record["managesService"] = manages_service();
  record["service"] = service ? *service : nlohmann::json();
  record["status"] = status ? *status : nlohmann::json();
  return record;
}

bool is_connected(const nlohmann::json& reply) {
  if (!reply.is_object())
    return false;
  auto connections = reply.find("connections");
  // An array settles the question: an empty "connections" means not connected even when "server"
  // has text.
  if (connections != reply.end() && connections->is_array())
    return !connections->empty();
  auto server = reply.find("server");
  return server != reply.end() && server->is_string() && !server->get<std::string>().empty();
}

bool should_reinstall(const nlohmann::json& reply, const std::filesystem::path& own_gateway,
                      bool after_update) {
  if (!member_is_true(reply, "installed"))
    return false;
  const bool running = member_is_true(reply, "running");
  bool other_program = false;
  // The first key that holds a string settles the comparison. With none of them, other_program
  // stays false, so a reply that names no program is no reason to reinstall.
  for (const char* key : {"binary", "program", "execPath", "path"}) {
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_string())
      continue;
    other_program = !same_path(it->get<std::string>(), own_gateway.string());
    break;
  }
  return after_update || !running || other_program;
}

void refresh_gateway_service(bool after_update) {
  if (!manages_service()) {
    report("this copy isn't the installed app, so it leaves the gateway's background service "
           "alone.");
    return;
  }
  auto own = gateway_binary();
  if (!own)
    return;
  Outcome status = run_gateway(kStatus);
  if (!status || !is_connected(*status))
    return;
  Outcome service = run_gateway(kServiceStatus);
  if (!service || !should_reinstall(*service, *own, after_update))
    return;
  Outcome installed = run_gateway(kServiceInstall);
  if (!installed)
    report(fill("couldn't refresh the gateway service: {}", installed.error()));
}

} // namespace pellmora::gateway
