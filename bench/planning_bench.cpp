// build_slice_tasks over many inputs, spread over 1 and over 100 folders.
#include <benchmark/benchmark.h>

#include "planning/output_plan.hpp"

namespace {

// The clip number makes each path different, while the folder cycles through i % folders. With 100
// folders, input 250 is clip 250 in folder50.
std::vector<std::filesystem::path> inputs(std::size_t count, std::size_t folders) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    paths.push_back("/nonexistent/videos/folder" + std::to_string(i % folders) + "/clip " + std::to_string(i) + ".mp4");
  return paths;
}

// The paths are built before the timed loop, so the loop times the planning alone.
void BuildSliceTasks(benchmark::State& state) {
  const auto paths = inputs(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::build_slice_tasks(paths, "P", "playlist.m3u8", true));
  // The input count is the N that Complexity() fits the times against.
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BuildSliceTasks)->ArgsProduct({{1000, 10000, 100000}, {1, 100}})->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
