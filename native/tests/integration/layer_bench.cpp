// The round trip of a no-op command from the page, for `make bench`, which sets it beside the
// platform floor (scripts/bench.d/side-by-side).
// Disabled in the test run: it measures, it checks nothing.
//
// The page's clock is coarse (a millisecond), so the native side times the calls: the
// page awaits each answer before the next call, so the gap between two arrivals is one
// whole round trip as the page sees it.

#include <algorithm>
#include <cstdio>

#include "layer_fixture.hpp"

namespace pellmora::testing {
namespace {

TEST_F(LayerTest, DISABLED_BenchNoopRoundTrip) {
  constexpr int kCalls = 10000;
  auto* main = open("main");
  eval(main, "for (let i = 0; i < 200; i++) await __PELLMORA__.invoke('noop'); return true;");
  s_arrivals.clear();
  s_arrivals.reserve(kCalls + 1);
  eval(main, "for (let i = 0; i <= " + std::to_string(kCalls) +
                 "; i++) await __PELLMORA__.invoke('timed_noop'); return true;");
  ASSERT_EQ(s_arrivals.size(), static_cast<std::size_t>(kCalls + 1));
  std::vector<double> gaps;
  for (std::size_t i = 1; i < s_arrivals.size(); ++i) {
    gaps.push_back(
        std::chrono::duration<double, std::micro>(s_arrivals[i] - s_arrivals[i - 1]).count());
  }
  std::sort(gaps.begin(), gaps.end());
  std::printf("bridge round trip of a no-op command from the page, %d calls: median %.0f us, "
              "90th percentile %.0f us\n",
              kCalls, gaps[gaps.size() / 2], gaps[gaps.size() * 9 / 10]);
}

} // namespace
} // namespace pellmora::testing
