// Long answers, back to back, as a busy page makes them: every one must reach the page
// intact and the program must keep running. Answers of a few hundred characters once
// corrupted WebKit's allocator and aborted the process.

#include "layer_fixture.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Defines `sized(n)`, the page's copy of the fixture's text, and `calls(n, how, times)`, which
// answers null when every answer matched, else what went wrong.
constexpr const char* kPageHelpers = R"(
const pattern = 'abc "quoted" \\ line\n\ttab ';
const sized = (n) => pattern.repeat(Math.ceil(n / pattern.length)).slice(0, n);
async function calls(n, how, times) {
  const want = sized(n);
  for (let i = 0; i < times; i++) {
    let got;
    try {
      got = await __PELLMORA__.invoke('sized', {n, how});
      if (how === 'reject') return {n, how, i, wrong: 'resolved'};
    } catch (e) {
      if (how !== 'reject') return {n, how, i, wrong: String(e).slice(0, 200)};
      got = e;
    }
    if (got !== want)
      return {n, how, i, wrong: typeof got === 'string' ? 'length ' + got.length : typeof got};
  }
  return null;
}
)";

struct Burst {
  int size;
  int times;
};

// The sizes that broke the program, from a few hundred characters to a megabyte.
constexpr Burst kBursts[] = {{400, 20000}, {4000, 2000}, {1 << 20, 3}};

class LongAnswers : public LayerTest {
protected:
  void expect_all_arrive(const std::string& how) {
    auto* main = open("main");
    for (const auto& burst : kBursts) {
      SCOPED_TRACE(how + " " + std::to_string(burst.size));
      auto outcome =
          run_js(main->web_view(),
                 std::string(kPageHelpers) + "return await calls(" + std::to_string(burst.size) +
                     ", '" + how + "', " + std::to_string(burst.times) + ");",
                 150s);
      ASSERT_TRUE(outcome) << outcome.error();
      EXPECT_EQ(*outcome, json(nullptr));
    }
    expect_still_answers(main);
  }

  void expect_still_answers(layer::Window* window) {
    EXPECT_EQ(eval(window, "return await __PELLMORA__.invoke('echo', {still: 'here'});"),
              json({{"still", "here"}}));
  }
};

TEST_F(LongAnswers, AnswersMadeAtOnceAllArrive) {
  expect_all_arrive("now");
}

TEST_F(LongAnswers, AnswersFromBackgroundTasksAllArrive) {
  expect_all_arrive("task");
}

TEST_F(LongAnswers, LongErrorsAllArrive) {
  expect_all_arrive("reject");
}

TEST_F(LongAnswers, LongChannelMessagesAllArriveBeforeTheirAnswer) {
  auto* main = open("main");
  for (const auto& burst : kBursts) {
    SCOPED_TRACE(burst.size);
    // The channel carries the messages, so one call sends them all.
    auto outcome = run_js(main->web_view(),
                          std::string(kPageHelpers) + R"(
      const n = )" + std::to_string(burst.size) +
                              R"(, count = )" + std::to_string(burst.times) + R"(;
      const want = sized(n);
      const got = [];
      const channel = __PELLMORA__.channel((m) => got.push(m));
      const answer = await __PELLMORA__.invoke('sized_stream', {progress: channel, n, count});
      const wrong = got.findIndex((m, i) => m.i !== i || m.text !== want);
      return {received: got.length, wrong, answered: answer === want};
    )",
                          150s);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, json({{"received", burst.times}, {"wrong", -1}, {"answered", true}}));
  }
  expect_still_answers(main);
}

} // namespace
} // namespace pellmora::testing
