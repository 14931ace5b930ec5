// Cost of answering the web client's heaviest requests from the embedded tables.
// `make bench` reports the median of several repetitions.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/assets.hpp"
#include "core/context.hpp"
#include "core/serve.hpp"

namespace {

using namespace pellmora;

// The web client's entry script carries a content hash in its name.
std::string main_script_path() {
  for (const auto& entry : embedded_assets().assets.entries) {
    if (entry.path.starts_with("/assets/main-") && entry.path.ends_with(".js")) {
      return std::string(entry.path);
    }
  }
  return {};
}

void lookup_bench(benchmark::State& state, const std::string& path) {
  if (path.empty() || !find_asset(embedded_assets(), path)) {
    state.SkipWithError("asset missing from this build");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto body = lookup(embedded_assets(), path);
    benchmark::DoNotOptimize(body);
    bytes += body->size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_LookupIndexHtml(benchmark::State& state) {
  lookup_bench(state, "/index.html");
}
void BM_LookupMainScript(benchmark::State& state) {
  lookup_bench(state, main_script_path());
}

// What a page load pays for the page itself: the prepared copy and its policy header.
void BM_ServeMainPage(benchmark::State& state) {
  const AppContext context = build_context(embedded_assets());
  for (auto _ : state) {
    auto response = serve(context, "/");
    benchmark::DoNotOptimize(response);
  }
}

void BM_ServeMainScript(benchmark::State& state) {
  const AppContext context = build_context(embedded_assets());
  const std::string path = main_script_path();
  for (auto _ : state) {
    auto response = serve(context, path);
    benchmark::DoNotOptimize(response);
  }
}

BENCHMARK(BM_LookupIndexHtml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupMainScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeMainPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeMainScript)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
