#include "runtime.hpp"

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <memory>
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

void worker_cb(gpointer data, gpointer) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  run_job(*job, "task");
}

GThreadPool* make_pool(GFunc fn, gpointer data, gint max_threads, const char* where) {
  GError* error = nullptr;
  GThreadPool* pool = g_thread_pool_new(fn, data, max_threads, FALSE, &error);
  if (!pool) {
    std::fprintf(stderr, "Pellmora: couldn't start the %s: %s\n", where,
                 error ? error->message : "unknown error");
    if (error)
      g_error_free(error);
    std::abort();
  }
  return pool;
}

// Lives for the whole process: a task may still run while the program exits.
GThreadPool* worker_pool() {
  static GThreadPool* pool =
      make_pool(worker_cb, nullptr,
                static_cast<gint>(std::max(4u, std::thread::hardware_concurrency())), "task");
  return pool;
}

// GLib queues the item even when it cannot start a thread for it, and reports that; an
// existing thread takes the item later, so it must stay alive.
bool push(GThreadPool* pool, gpointer item) {
  GError* error = nullptr;
  if (g_thread_pool_push(pool, item, &error))
    return true;
  std::fprintf(stderr, "Pellmora: couldn't start a task: %s\n",
               error ? error->message : "unknown error");
  if (error)
    g_error_free(error);
  return false;
}

// A queued piece of blocking work, shared by the queue and the submitter: whichever takes
// it first runs or cancels it.
struct Claim {
  detail::BlockingJob job;
  std::atomic<bool> taken{false};
  bool take() { return !taken.exchange(true); }
};
using ClaimRef = std::shared_ptr<Claim>;

std::atomic<std::uint64_t> g_last_task{0};

void append_escaped(std::string& out, unsigned code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", code);
  out += buf;
}

// Between quotation marks, with backslash escapes for quotation marks, backslashes and
// control characters (C0, DEL and the two-byte C1 range); everything else as it is.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        append_escaped(out, c);
      } else if (c == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
        append_escaped(out, static_cast<unsigned char>(text[++i]));
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
  return out;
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
  // On a failed push the job is queued all the same, and runs when a worker is free.
  push(worker_pool(), new Job(std::move(fn)));
}

namespace detail {

std::uint64_t next_task_number() {
  return ++g_last_task;
}

std::string panicked(std::uint64_t task, std::optional<std::string_view> message) {
  if (!message)
    return fill("task {} panicked", task);
  return fill("task {} panicked with message {}", task, quoted(*message));
}

std::string cancelled(std::uint64_t task) {
  return fill("task {} was cancelled", task);
}

} // namespace detail

BlockingPool::BlockingPool() : m_pool(make_pool(run_cb, this, -1, "blocking work")) {}

BlockingPool::~BlockingPool() {
  shut_down();
  // Queued work is cancelled as the threads reach it; running work is waited for.
  g_thread_pool_free(m_pool, FALSE, TRUE);
}

void BlockingPool::shut_down() {
  std::lock_guard lock(m_mutex);
  m_shut_down = true;
}

void BlockingPool::submit(detail::BlockingJob job) {
  auto claim = std::make_shared<Claim>();
  claim->job = std::move(job);
  {
    std::lock_guard lock(m_mutex);
    if (!m_shut_down) {
      if (push(m_pool, new ClaimRef(claim)))
        return;
      // No thread could be started for it: cancel it rather than wait for one. A thread
      // that reaches the queued copy later finds it taken.
    }
  }
  if (claim->take())
    claim->job.cancel();
}

void BlockingPool::run_cb(void* data, void* pool) {
  std::unique_ptr<ClaimRef> claim(static_cast<ClaimRef*>(data));
  if (!(*claim)->take())
    return;
  auto& job = (*claim)->job;
  if (static_cast<BlockingPool*>(pool)->m_shut_down)
    guarded("cancelling blocking work", job.cancel);
  else
    guarded("blocking work", job.run);
}

// Lives for the whole process: blocking work may still run while the program exits.
BlockingPool& blocking_pool() {
  static auto* pool = new BlockingPool();
  return *pool;
}

} // namespace pellmora::layer
