/*
 * Starts the desktop application and ends the process with its exit code. The run function gives
 * the builder its call handler and setup hook, has the context made on a helper thread, then
 * points the event sink at the finished app while its loop runs. A failed context or build prints
 * to stderr and ends the process, so callers get no error back.
 */
#include "src/lib.hpp"

#include <pthread.h>
#include <unistd.h>

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "layer/app.hpp"
#include "src/events.hpp"
#include "src/paths.hpp"

namespace pellmora {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  const EmbeddedAssets* assets = nullptr;
  std::optional<AppContext> context;
};

// Exceptions must stop here, since one leaving a thread's start function ends in std::terminate.
// Whenever this returns, job->context is therefore filled.
void* build_context_cb(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context(*job->assets);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: the generated context failed during creation: %s\n", e.what());
    std::exit(101);
  }
  return nullptr;
}

// The context is built on a thread with a large stack, which the main thread joins at once.
AppContext make_context() {
  // The thread writes into this local, so the join has to come before the return.
  ContextJob job{&embedded_assets(), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int started = pthread_create(&thread, &attr, build_context_cb, &job);
  pthread_attr_destroy(&attr);
  if (started != 0) {
    std::fprintf(stderr, "Pellmora: unable to create thread with 8MiB stack\n");
    std::abort();
  }
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

std::string host_name() {
  // Only 255 of the 256 bytes are offered, so the last zero stays and even a cut name is
  // terminated.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0)
    return "";
  gchar* valid = g_utf8_make_valid(name, -1);
  std::string out(valid);
  g_free(valid);
  return out;
}

bool handle_command(layer::Invocation&& call) {
  if (call.command == "running_bundled") {
    call.resolve(true);
    return true;
  }
  if (call.command == "local_hostname") {
    call.resolve(host_name());
    return true;
  }
  return false;
}

result<void> setup(layer::App& app) {
  // Only the first window labelled main is opened here; other declared windows are passed over.
  for (const auto& declared : app.context().config.windows) {
    if (declared.label != "main")
      continue;
    auto main = app.build_window(layer::WindowOptions::from(declared));
    if (!main)
      return fail(main.error());
    return {};
  }
  std::fprintf(stderr, "Pellmora: the configuration has the main window\n");
  std::abort();
}

} // namespace

void run() {
  layer::Builder builder;
  builder.invoke_handler(handle_command).setup(setup);
  builder.web_storage(paths::data_dir().value_or(""), paths::cache_dir().value_or(""));

  auto built = builder.build(make_context());
  if (!built) {
    std::fprintf(stderr, "error while building Pellmora: %s\n", built.error().c_str());
    std::exit(1);
  }
  layer::App& app = **built;
  // The sink holds app by reference, so it is replaced once the loop ends. An empty label picks
  // emit, a filled one emit_to.
  events::set_sink(
      [&app](const std::string& label, const std::string& event, const nlohmann::json& payload) {
        if (label.empty()) {
          app.emit(event, payload);
        } else {
          app.emit_to(label, event, payload);
        }
      });
  const int code = app.run();
  events::set_sink({});
  std::fflush(nullptr);
  std::exit(code);
}

} // namespace pellmora
