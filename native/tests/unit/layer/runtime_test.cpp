// The texts `blocking` ends with when its work fails or never runs.

#include "layer/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <stdexcept>
#include <string>

namespace pellmora::layer {
namespace {

// The task number at the front of a failure text, or 0 when the text has another form.
std::uint64_t task_number(const std::string& text) {
  std::smatch m;
  static const std::regex kFront("^task ([0-9]+) ");
  return std::regex_search(text, m, kFront) ? std::stoull(m[1]) : 0;
}

TEST(BlockingFailures, AFaultWithTextIsNamedWithItsTextQuoted) {
  struct Case {
    const char* name;
    std::string what;
    std::string quoted;
  };
  const Case cases[] = {
      {"quotes and a line break", "the \"gateway\" said\nno", R"("the \"gateway\" said\nno")"},
      {"backslashes", R"(C:\temp\x)", R"("C:\\temp\\x")"},
      {"tab and return", "a\tb\rc", R"("a\tb\rc")"},
      {"other control characters", "\x1b[1m\x7f", R"("\u{1b}[1m\u{7f}")"},
      {"a C1 control character", "next\xc2\x85line", R"("next\u{85}line")"},
      {"letters beyond ASCII stay", "caf\xc3\xa9 \xe2\x80\x94 ok",
       "\"caf\xc3\xa9 \xe2\x80\x94 ok\""},
      {"an apostrophe stays", "isn't", R"("isn't")"},
      {"an empty text", "", R"("")"},
  };
  BlockingPool pool;
  std::uint64_t previous = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = blocking(pool, [&]() -> int { throw std::runtime_error(c.what); });
    ASSERT_FALSE(outcome.has_value());
    const auto task = task_number(outcome.error());
    EXPECT_GT(task, previous);
    previous = task;
    EXPECT_EQ(outcome.error(), fill("task {} panicked with message {}", task, c.quoted));
  }
}

TEST(BlockingFailures, FaultsWithoutTextAndRefusedWorkAreNamedByNumberAlone) {
  BlockingPool pool;
  auto with_text = blocking(pool, [] { throw std::logic_error("first"); });
  ASSERT_FALSE(with_text.has_value());
  const auto first = task_number(with_text.error());
  ASSERT_GT(first, 0u);

  // Numbers are the process's own, so the next two pieces of work follow on.
  auto without_text = blocking(pool, []() -> result<std::string> { throw 7; });
  EXPECT_EQ(without_text, result<std::string>(fail(fill("task {} panicked", first + 1))));

  pool.shut_down();
  std::atomic<bool> ran{false};
  auto refused = blocking(pool, [&] { ran = true; });
  EXPECT_EQ(refused, result<void>(fail(fill("task {} was cancelled", first + 2))));
  EXPECT_FALSE(ran);
}

TEST(BlockingFailures, WorkThatEndsNormallyKeepsItsOwnOutcome) {
  BlockingPool pool;
  EXPECT_EQ(blocking(pool, [] { return 42; }), result<int>(42));
  // A message the work returns passes through untouched, whatever it holds.
  EXPECT_EQ(blocking(pool, []() -> result<int> { return fail("task 3 panicked \"x\""); }),
            result<int>(fail("task 3 panicked \"x\"")));
}

} // namespace
} // namespace pellmora::layer
