#include "runtime.hpp"

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace pellmora::layer {
namespace {

std::atomic<std::thread::id> g_main_thread{};

using Job = std::function<void()>;

void run_job(Job& job, const char* where) noexcept {
  guarded(where, job);
}

gboolean posted_cb(gpointer data) {
  run_job(*static_cast<Job*>(data), "work on the main loop");
  return G_SOURCE_REMOVE;
}

void delete_job_cb(gpointer data) {
  delete static_cast<Job*>(data);
}

void pool_cb(gpointer data, gpointer where) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  run_job(*job, static_cast<const char*>(where));
}

// Pools live for the whole process: a task may still run while the program exits.
GThreadPool* make_pool(gint max_threads, const char* where) {
  GError* error = nullptr;
  GThreadPool* pool =
      g_thread_pool_new(pool_cb, const_cast<char*>(where), max_threads, FALSE, &error);
  if (!pool) {
    std::fprintf(stderr, "Pellmora: couldn't start the %s: %s\n", where,
                 error ? error->message : "unknown error");
    if (error)
      g_error_free(error);
    std::abort();
  }
  return pool;
}

GThreadPool* worker_pool() {
  static GThreadPool* pool =
      make_pool(static_cast<gint>(std::max(4u, std::thread::hardware_concurrency())), "task");
  return pool;
}

// Unbounded, so blocking work never waits behind other blocking work.
GThreadPool* blocking_pool() {
  static GThreadPool* pool = make_pool(-1, "blocking work");
  return pool;
}

void push(GThreadPool* pool, Job fn) {
  auto* job = new Job(std::move(fn));
  GError* error = nullptr;
  if (!g_thread_pool_push(pool, job, &error)) {
    std::fprintf(stderr, "Pellmora: couldn't start a task: %s\n",
                 error ? error->message : "unknown error");
    if (error)
      g_error_free(error);
    delete job;
  }
}

} // namespace

void mark_main_thread() {
  g_main_thread.store(std::this_thread::get_id());
}

bool on_main_thread() {
  return g_main_thread.load() == std::this_thread::get_id();
}

void post(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, posted_cb, new Job(std::move(fn)), delete_job_cb);
}

void spawn_task(std::function<void()> fn) {
  push(worker_pool(), std::move(fn));
}

namespace detail {
void spawn_blocking(std::function<void()> fn) {
  push(blocking_pool(), std::move(fn));
}
} // namespace detail

} // namespace pellmora::layer
