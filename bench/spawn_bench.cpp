// Cost of starting /bin/true through the child-process layer and waiting,
// against posix_spawn and waitpid directly.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include "base/os/process.hpp"

extern char** environ;

namespace {

void ThroughTheLayer(benchmark::State& state) {
  for (auto _ : state) {
    auto child = quillmar::start_merged({{"/bin/true"}, {}});
    char buffer[256];
    // /bin/true prints nothing, so this runs straight to the 0 that ends the loop; the cost of
    // that read is part of the measured time.
    while (child.value()->read(buffer, sizeof buffer).value() > 0) {
    }
    benchmark::DoNotOptimize(child.value()->wait().ok());
  }
}

void PosixSpawnDirectly(benchmark::State& state) {
  // posix_spawn takes non-const char pointers and needs a null pointer at the end, hence the cast.
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
    int status = 0;
    // Waiting inside the loop reaps each child before the next one starts, so no zombies pile up.
    waitpid(pid, &status, 0);
    benchmark::DoNotOptimize(status);
  }
}

}  // namespace

BENCHMARK(ThroughTheLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(PosixSpawnDirectly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
