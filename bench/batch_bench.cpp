// Drives the batch runner without the window.
//   batch_bench run FOLDER        slice every video in FOLDER (defaults, copy mode)
//   batch_bench commands FOLDER   print the same ffmpeg commands as shell lines
//   batch_bench stop CLIP         start a copy-mode job, press Stop, print the
//                                 time until the child has exited
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/command_line.hpp"
#include "batch/batch_runner.hpp"
#include "batch/cleanup.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/tool_location.hpp"
#include "planning/input_files.hpp"
#include "planning/output_plan.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

namespace {

// Gives the three modes one set of settings: 10-second ts slices with a playlist named
// playlist.m3u8. A timing from run and the lines from commands therefore describe the same work,
// as long as the settings are changed here and not in one mode.
Payload payload_for(const std::vector<fs::path>& inputs) {
  Payload p;
  p.tasks = build_slice_tasks(inputs, "", "playlist.m3u8", true);
  p.ffmpeg = find_ffmpeg("");
  p.settings = {.seconds = 10, .ext = "ts", .make_m3u8 = true};
  return p;
}

// The batch's summary, kept for the report.
struct Ended final : BatchEvents {
  BatchEnd end;
  void batch_ended(const BatchEnd& ended) override { end = ended; }
};

// Runs the batch on the calling thread, so the summary in ended is complete once run_batch
// returns. The exit code is 0 just for the outcome done; a stopped or failed batch gives 1.
int run(const fs::path& folder) {
  SharedState state;
  Ended ended;
  const Payload payload = payload_for(collect_video_files(folder).value());
  // Progress is set up from the same task list that run_batch then works through.
  state.progress.begin(payload.tasks);
  run_batch(state, payload, ended);
  state.log_queue.take();
  std::fprintf(stderr, "%s\n", ended.end.summary.c_str());
  return ended.end.outcome == BatchEnd::Outcome::done ? 0 : 1;
}

// Prepares each task's folder for real, clean-up included, though no slicing happens here. Errors
// go to stderr, which keeps stdout fit to feed to a shell.
int commands(const fs::path& folder) {
  const Payload p = payload_for(collect_video_files(folder).value());
  for (const SliceTask& task : p.tasks) {
    if (const Status made = make_output_folder(task); !made) {
      std::fprintf(stderr, "%s\n", made.error().c_str());
      return 1;
    }
    if (const auto cleaned = cleanup_previous_outputs({task, p.settings}, {}); !cleaned) {
      std::fprintf(stderr, "%s\n", cleaned.error().c_str());
      return 1;
    }
    const auto cmd = build_command({task, p.settings}, p.ffmpeg, {});
    // ffmpeg reads its standard input, so without </dev/null it could swallow the following lines
    // of a script piped into sh.
    std::printf("cd %s && %s >/dev/null 2>&1 </dev/null\n", quote_argument(task.outdir.string()).c_str(),
                format_command(cmd->args).c_str());
  }
  return 0;
}

int stop_latency(const fs::path& clip) {
  auto state = std::make_shared<SharedState>();
  Payload p = payload_for({clip});
  Ended ended;
  state->progress.begin(p.tasks);
  std::thread worker([&] { run_batch(*state, p, ended); });
  while (state->children.running().empty()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  // A child that has only just been listed gets 20 ms to start working before it is stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto child = state->children.running().front();
  const auto pressed = std::chrono::steady_clock::now();
  // The flag goes up before the child is told to end, so it is already set when the runner sees
  // the exit.
  state->stop_flag = true;
  child->terminate();
  while (!child->has_exited()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  // Taken before the join, so the runner's own winding up is not counted. The polling adds about
  // 0.1 ms or more.
  const auto exited = std::chrono::steady_clock::now();
  worker.join();
  std::printf("stop to child exit: %.1f ms\n", std::chrono::duration<double, std::milli>(exited - pressed).count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "run") == 0) return run(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "commands") == 0) return commands(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "stop") == 0) return stop_latency(argv[2]);
  std::fprintf(stderr, "usage: batch_bench run|commands FOLDER, batch_bench stop CLIP\n");
  return 2;
}
