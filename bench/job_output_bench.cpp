// Proving and renaming one job's output: 86,400 one-second segments (a day)
// with their playlist, in a folder on the temporary file system.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/job_output.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

namespace {

constexpr int SEGMENTS = 86400;

// Starts from an emptied folder, so leftovers of an earlier run cannot mix in. The names run from
// a_00000.ts to a_86399.ts, and the playlist lists them in that order.
fs::path make_folder() {
  fs::path folder = fs::temp_directory_path() / "quillmar-job-output-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  for (int i = 0; i < SEGMENTS; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "a_%05d.ts", i);
    // The temporary stream closes at the end of the statement, so one file is open at a time.
    std::ofstream(folder / name, std::ios::binary) << "x";
    playlist += "#EXTINF:1.000000,\n";
    playlist += name;
    playlist += '\n';
  }
  std::ofstream(folder / "playlist.m3u8", std::ios::binary) << playlist << "#EXT-X-ENDLIST\n";
  return folder;
}

// One second matches the playlist's EXTINF and target duration.
const RunSettings SETTINGS{.seconds = 1, .ext = "ts", .make_m3u8 = true, .random_mode = true};

// One folder serves all iterations, and building it stays outside the timed loop.
void ReadAndProve(benchmark::State& state) {
  const fs::path folder = make_folder();
  const SliceTask task{folder / "a.mp4", folder, "a", "playlist.m3u8"};
  for (auto _ : state) {
    const JobOutput output = JobOutput::read({task, SETTINGS}, folder / "playlist.m3u8");
    if (!output.prove().ok()) state.SkipWithError("not proven");
  }
  fs::remove_all(folder);
}
BENCHMARK(ReadAndProve)->Unit(benchmark::kMillisecond);

void Randomize(benchmark::State& state) {
  for (auto _ : state) {
    // Renaming uses up the a_ names, so each iteration needs a new folder, built with the clock
    // paused. Reading and proving are timed here too.
    state.PauseTiming();
    const fs::path folder = make_folder();
    const SliceTask task{folder / "a.mp4", folder, "a", "playlist.m3u8"};
    LogQueue log;
    state.ResumeTiming();
    JobOutput output = JobOutput::read({task, SETTINGS}, folder / "playlist.m3u8");
    if (!output.prove().ok() || !output.randomize(log).ok()) state.SkipWithError("not renamed");
  }
}
// The count is fixed because each iteration writes 86,401 files off the clock, which the library
// would not weigh when choosing a count itself.
BENCHMARK(Randomize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
