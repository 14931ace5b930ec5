#pragma once
// The task runtime: posting work to the main loop, commands that run as tasks on a worker
// pool, and `blocking` for work that waits on child programs or files.
//
// Only the main thread touches GTK and WebKit. Other threads reach it through post(),
// which never waits, so a thread holding a lock can call it safely.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/result.hpp"
#include "core/text.hpp"

typedef struct _GThreadPool GThreadPool;

namespace pellmora::layer {

// Runs `fn` and writes what it throws to standard error as one "Pellmora: <where> failed"
// line. For code that C calls back: no exception may cross into it.
template <class F> void guarded(const char* where, F&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: %s failed: %s\n", where, e.what());
  } catch (...) {
    std::fprintf(stderr, "Pellmora: %s failed\n", where);
  }
}

// Records the calling thread as the one that owns GTK. The application does this when built.
void mark_main_thread();
bool on_main_thread();

// Runs `fn` on the main loop, later and in posting order. Safe from any thread.
// An exception thrown by `fn` is written to standard error and goes no further.
void post(std::function<void()> fn);

// Runs `fn` on the worker pool. Exceptions are written to standard error.
void spawn_task(std::function<void()> fn);

namespace detail {
// One piece of blocking work: the pool calls exactly one of the two, `run` on one of its
// threads, or `cancel` when the work will never run.
struct BlockingJob {
  std::function<void()> run;
  std::function<void()> cancel;
};

// Numbers for blocking work, unique in the process, from 1.
std::uint64_t next_task_number();

// The texts a failed piece of blocking work ends with. `message` is the fault's own text,
// written quoted with backslash escapes; without one the fault is named alone.
std::string panicked(std::uint64_t task, std::optional<std::string_view> message);
std::string cancelled(std::uint64_t task);

template <class R> struct unwrap_result {
  using type = R;
  static constexpr bool is_result = false;
};
template <class T> struct unwrap_result<std::expected<T, std::string>> {
  using type = T;
  static constexpr bool is_result = true;
};
} // namespace detail

// Threads for blocking work, as many as there is work, so blocking work never waits behind
// other blocking work. The program has one for its whole life (blocking_pool()).
class BlockingPool {
public:
  BlockingPool();
  // Shuts down, then waits for the work that is running.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // From now on work is cancelled instead of run: new work at once, work still queued when
  // a thread reaches it. Work already running goes on to its end.
  void shut_down();
  void submit(detail::BlockingJob job);

private:
  static void run_cb(void* data, void* pool);

  GThreadPool* m_pool = nullptr;
  std::mutex m_mutex; // orders submit() against shut_down()
  std::atomic<bool> m_shut_down{false};
};

BlockingPool& blocking_pool();

// Runs `fn` on `pool` and waits for its value. A closure that returns a result<T> is
// flattened into that result. Work that throws ends with "task {n} panicked with message
// {text}" ("task {n} panicked" for a fault without text), work that never ran with "task {n}
// was cancelled"; callers pass these on unchanged. Call it from tasks, never from the main
// thread.
template <class F>
auto blocking(BlockingPool& pool, F fn)
    -> result<typename detail::unwrap_result<std::invoke_result_t<F&>>::type> {
  using R = std::invoke_result_t<F&>;
  using T = typename detail::unwrap_result<R>::type;
  const std::uint64_t task = detail::next_task_number();
  auto promise = std::make_shared<std::promise<result<T>>>();
  auto future = promise->get_future();
  auto run = [promise, task, fn = std::move(fn)]() mutable {
    try {
      if constexpr (detail::unwrap_result<R>::is_result) {
        promise->set_value(fn());
      } else if constexpr (std::is_void_v<R>) {
        fn();
        promise->set_value(result<T>());
      } else {
        promise->set_value(result<T>(fn()));
      }
    } catch (const std::exception& e) {
      promise->set_value(fail(detail::panicked(task, e.what())));
    } catch (...) {
      promise->set_value(fail(detail::panicked(task, std::nullopt)));
    }
  };
  pool.submit(
      {std::move(run), [promise, task] { promise->set_value(fail(detail::cancelled(task))); }});
  try {
    return future.get();
  } catch (const std::future_error&) {
    // The job was dropped before either half could answer: it never ran.
    return fail(detail::cancelled(task));
  }
}

// The same on the program's blocking pool.
template <class F> auto blocking(F fn) {
  return blocking(blocking_pool(), std::move(fn));
}

} // namespace pellmora::layer
