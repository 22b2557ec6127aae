#include "batch/job_runner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.hpp"

using namespace quillmar;
using Lines = std::vector<std::string>;

namespace {

struct Job {
  TempDir dir;
  SharedState state;
  SliceTask task{dir / "a.mp4", dir.path(), "a", "p.m3u8"};

  JobResult run(std::vector<std::string> steps, bool make_m3u8 = false, bool random_mode = false) {
    steps.insert(steps.begin(), FAKE_CHILD);
    return run_single_job(state, steps, task, {.ext = "ts", .make_m3u8 = make_m3u8, .random_mode = random_mode},
                          make_m3u8 ? dir / "p.m3u8" : std::filesystem::path());
  }
};

}  // namespace

// The fake child's "mimic" writes what these ffmpeg options ask for.
const std::vector<std::string> kHls{"mimic", "-hls_segment_filename", "a_%05d.ts", "p.m3u8"};
const std::vector<std::string> kSegments{"mimic", "-segment_format", "mpegts", "a_%05d.ts"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RunSingleJob, StreamsLinesAndReportsSuccess) {
  Job job;
  EXPECT_EQ(job.run(std::vector<std::string>{"out:progress\\r", "err:done\\r\\n", "out:bad \\xff\\n"} + kHls, true),
            JobResult::ok);
  EXPECT_EQ(job.state.log_queue.take_all(),
            (Lines{"progress", "done", "bad \uFFFD", "完成：切片已保存到 " + job.dir.path().string(), "m3u8：p.m3u8"}));
  EXPECT_EQ(job.state.proc.get(), nullptr);
}

TEST(RunSingleJob, NoPlaylistLineWithoutAPlaylist) {
  Job job;
  EXPECT_EQ(job.run(std::vector<std::string>{"touch:p.m3u8"} + kSegments, false), JobResult::ok);
  EXPECT_EQ(job.state.log_queue.take_all(), (Lines{"完成：切片已保存到 " + job.dir.path().string()}));
}

TEST(RunSingleJob, ExitCodeAndStartFailures) {
  Job job;
  EXPECT_EQ(job.run({"exit:1"}), JobResult::failed);
  EXPECT_EQ(job.state.log_queue.take_all(), (Lines{"失败：ffmpeg 退出码 1"}));
  EXPECT_EQ(job.run({"kill:9"}), JobResult::failed);
  EXPECT_EQ(job.state.log_queue.take_all(), (Lines{"失败：ffmpeg 退出码 -9"}));

  EXPECT_EQ(run_single_job(job.state, {job.dir.path().string()}, job.task, {.ext = "ts"}, {}), JobResult::failed);
  const Lines lines = job.state.log_queue.take_all();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("异常：", 0), 0u) << lines[0];
}

TEST(RunSingleJob, StopBeforeStartRunsNothing) {
  Job job;
  job.state.stop_flag = true;
  EXPECT_EQ(job.run({"touch:ran"}), JobResult::stopped);
  EXPECT_FALSE(std::filesystem::exists(job.dir / "ran"));
  EXPECT_EQ(job.state.log_queue.take_all(), (Lines{"当前任务已停止。"}));
}

TEST(RunSingleJob, StopEndsTheChildAndNoMoreOutputIsLogged) {
  Job job;
  Lines lines;
  // Stop once the child's first line is in, however slowly it started.
  std::thread stopper([&] {
    while (lines.empty()) {
      for (std::string& line : job.state.log_queue.take_all()) lines.push_back(std::move(line));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (!job.state.proc.get()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    job.state.stop_flag = true;
    job.state.proc.get()->terminate();
  });
  EXPECT_EQ(job.run({"ignore-term", "out:first\\n", "sleep:300", "lines:200000", "exit:0"}), JobResult::stopped);
  stopper.join();
  for (std::string& line : job.state.log_queue.take_all()) lines.push_back(std::move(line));
  EXPECT_EQ(lines.front(), "first");
  EXPECT_EQ(lines.back(), "当前任务已停止。");
  EXPECT_LT(lines.size(), 100u);
}

TEST(RunSingleJob, RandomModeRenamesAfterSuccess) {
  Job job;
  EXPECT_EQ(job.run(kSegments, false, true), JobResult::ok);
  EXPECT_FALSE(std::filesystem::exists(job.dir / "a_00000.ts"));
  EXPECT_EQ(job.state.log_queue.take_all(), (Lines{"开始随机化切片文件名...", "随机文件名处理完成。",
                                                   "完成：切片已保存到 " + job.dir.path().string()}));
}
