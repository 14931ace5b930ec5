#pragma once
// The task runtime: posting work to the main loop, commands that run as tasks on a worker
// pool, and `blocking` for work that waits on child programs or files.
//
// Only the main thread touches GTK and WebKit. Other threads reach it through post(),
// which never waits, so a thread holding a lock can call it safely.

#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/result.hpp"
#include "core/text.hpp"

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
void spawn_blocking(std::function<void()> fn);

template <class R> struct unwrap_result {
  using type = R;
  static constexpr bool is_result = false;
};
template <class T> struct unwrap_result<std::expected<T, std::string>> {
  using type = T;
  static constexpr bool is_result = true;
};
} // namespace detail

// Runs `fn` on the blocking pool and waits for its value. A closure that returns a
// result<T> is flattened into that result; an exception or a pool that cannot run it
// becomes an error text. Call it from tasks, never from the main thread.
template <class F>
auto blocking(F fn) -> result<typename detail::unwrap_result<std::invoke_result_t<F&>>::type> {
  using R = std::invoke_result_t<F&>;
  using T = typename detail::unwrap_result<R>::type;
  auto promise = std::make_shared<std::promise<result<T>>>();
  auto future = promise->get_future();
  detail::spawn_blocking([promise, fn = std::move(fn)]() mutable {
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
      promise->set_value(fail(fill("The background work failed: {}", e.what())));
    } catch (...) {
      promise->set_value(fail("The background work failed."));
    }
  });
  try {
    return future.get();
  } catch (const std::exception& e) {
    return fail(fill("The background work couldn't run: {}", e.what()));
  }
}

} // namespace pellmora::layer
