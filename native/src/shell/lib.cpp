/*
 * Assembles the application and runs it until the process ends. run() lets start-up fill the
 * builder, adds the storage folders, has the context built on a helper thread and then enters the
 * event loop. If the thread, the context or the application cannot be created, a message is
 * printed and the process ends.
 */
#include "shell/lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "layer/app.hpp"
#include "shell/paths.hpp"
#include "shell/startup.hpp"

namespace pellmora {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  const EmbeddedAssets* assets = nullptr;
  std::optional<AppContext> context;
};

void* build_context_cb(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // An exception that left a thread's entry function would end the program through std::terminate,
  // without this message or exit status.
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
  // The thread writes into a local of this function, so it must finish before the function goes
  // on. The context is set after the join, since a failed build has already ended the process.
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

} // namespace

void run() {
  layer::Builder builder;
  startup::configure(builder);
  builder.web_storage(paths::data_dir().value_or(""), paths::cache_dir().value_or(""));

  auto built = builder.build(make_context());
  if (!built) {
    std::fprintf(stderr, "error while building Pellmora: %s\n", built.error().c_str());
    std::exit(1);
  }
  layer::App& app = **built;
  const int code = app.run(startup::on_run_event);
  std::fflush(nullptr);
  std::exit(code);
}

} // namespace pellmora
