/*
 * Runs run_single_job against a scripted child process and checks its result, reason, outputs and
 * log lines. Each test builds a Job, hands it steps such as "exit:1" and then drains the log queue
 * with take_all, which also empties it for the next run of the same Job. The queue, the stop flag
 * and the list of running children live in the Job's SharedState, which is how a test can stop a
 * run before it begins or from a second thread.
 */
#include "batch/job_runner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "batch/job_output.hpp"
#include "ffmpeg/line_splitter.hpp"
#include "support/queued_lines.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"

using namespace quillmar;
using Lines = std::vector<std::string>;

namespace {

// Members are initialised in declaration order, so dir has to stay above task, whose initialiser
// reads it. One Job can run several times in the same directory.
struct Job {
  TempDir dir;
  SharedState state;
  SliceTask task{dir / "a.mp4", dir.path(), "a", "p.m3u8"};

  JobResult run(std::vector<std::string> steps, bool make_m3u8 = false, bool random_mode = false) {
    return end(std::move(steps), make_m3u8, random_mode).result;
  }

  // FAKE_CHILD goes in front, so the caller's steps become that program's arguments: {"exit:1"}
  // turns into {FAKE_CHILD, "exit:1"}. The vector is taken by value, so the insertion leaves
  // shared lists such as HLS_ARGS as they were.
  JobEnd end(std::vector<std::string> steps, bool make_m3u8 = false, bool random_mode = false) {
    steps.insert(steps.begin(), FAKE_CHILD);
    const RunSettings settings{.seconds = 10, .ext = "ts", .make_m3u8 = make_m3u8, .random_mode = random_mode};
    // An empty path means that no playlist was asked for.
    const std::filesystem::path playlist = make_m3u8 ? dir / "p.m3u8" : std::filesystem::path();
    return run_single_job({state, state.log_queue}, {steps, {task, settings}, playlist, {}});
  }
};

}  // namespace

// The fake child's "mimic" writes what these ffmpeg options ask for.
const std::vector<std::string> HLS_ARGS{"mimic", "-hls_segment_filename", "a_%05d.ts", "p.m3u8"};
// Names no playlist, for runs that leave make_m3u8 false.
const std::vector<std::string> SEGMENTS{"mimic", "-segment_format", "mpegts", "a_%05d.ts"};

// A braced list cannot be an operand of +, which is why callers spell out
// std::vector<std::string>{...}. The left side is a copy, so constants can be extended without
// changing them.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RunSingleJob, StreamsLinesAndReportsSuccess) {
  Job job;
  // The doubled backslashes pass the child a backslash and a letter, which it turns into the real
  // line end itself. The three lines end in CR, CR LF and LF, and the invalid byte 0xFF must reach
  // the log as U+FFFD.
  EXPECT_EQ(job.run(std::vector<std::string>{"out:progress\\r", "err:done\\r\\n", "out:bad \\xff\\n"} + HLS_ARGS, true),
            JobResult::ok);
  EXPECT_EQ(take_all(job.state.log_queue),
            (Lines{"progress", "done", "bad \uFFFD", "完成：切片已保存到 " + job.dir.path().string(), "m3u8：p.m3u8"}));
  EXPECT_TRUE(job.state.children.running().empty());
}

// What a finished job made, as finally named, and a failed job's reason in
// the log's words.
TEST(RunSingleJob, TellsItsOutputsOrItsReason) {
  for (const bool random_mode : {false, true}) {
    Job job;
    const JobEnd end = job.end(HLS_ARGS, true, random_mode);
    ASSERT_EQ(end.result, JobResult::ok);
    EXPECT_EQ(end.reason, "");
    // Asserted because back() on an empty vector is undefined. Two entries also mean that the loop
    // below checks at least one segment.
    ASSERT_GE(end.outputs.size(), 2u);
    EXPECT_EQ(end.outputs.back(), job.dir / "p.m3u8");
    // Stops before the last entry, which is the playlist: with three outputs it looks at 0 and 1.
    for (std::size_t i = 0; i + 1 < end.outputs.size(); ++i) {
      const std::string name = end.outputs[i].filename().string();
      EXPECT_TRUE(std::filesystem::is_regular_file(end.outputs[i])) << name;
      EXPECT_TRUE(random_mode ? has_random_name_shape(name, "ts") : name.rfind("a_", 0) == 0) << name;
    }
    take_all(job.state.log_queue);
  }
  Job job;
  const JobEnd end = job.end({"exit:1"});
  EXPECT_EQ(end.result, JobResult::failed);
  EXPECT_EQ(end.reason, "失败：ffmpeg 退出码 1");
  EXPECT_TRUE(end.outputs.empty());
}

TEST(RunSingleJob, NoPlaylistLineWithoutAPlaylist) {
  Job job;
  // The child makes a p.m3u8 of its own here, so the playlist line has to depend on what was asked
  // for and not on a file being there.
  EXPECT_EQ(job.run(std::vector<std::string>{"touch:p.m3u8"} + SEGMENTS, false), JobResult::ok);
  EXPECT_EQ(take_all(job.state.log_queue), (Lines{"完成：切片已保存到 " + job.dir.path().string()}));
}

TEST(RunSingleJob, ExitCodeAndStartFailures) {
  Job job;
  EXPECT_EQ(job.run({"exit:1"}), JobResult::failed);
  EXPECT_EQ(take_all(job.state.log_queue), (Lines{"失败：ffmpeg 退出码 1"}));
  // A child killed by a signal is reported with the negated signal number, here -9.
  EXPECT_EQ(job.run({"kill:9"}), JobResult::failed);
  EXPECT_EQ(take_all(job.state.log_queue), (Lines{"失败：ffmpeg 退出码 -9"}));

  // A directory cannot be executed, so the start itself fails. The call goes past Job::end, which
  // would put FAKE_CHILD first, and the error must come back as a failed result with one log line.
  EXPECT_EQ(
      run_single_job({job.state, job.state.log_queue}, {{job.dir.path().string()}, {job.task, {.ext = "ts"}}, {}, {}})
          .result,
      JobResult::failed);
  const Lines lines = take_all(job.state.log_queue);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("异常：", 0), 0u) << lines[0];
}

// Right after the exit code, the cause in words, read from ffmpeg's last
// lines; its own last words when no known cause matches.
TEST(RunSingleJob, FailureSaysWhy) {
  struct Case {
    std::vector<std::string> steps;
    const char* reason;  // a part of the line after the exit code
  };
  // The first two cases share the "Invalid data found" line but expect different reasons, so that
  // line alone does not settle the cause. The telling line is often not the last one either:
  // "Conversion failed!", "Error reinitializing filters!" and the aac lines have to be passed
  // over, and the two cases without a known cause quote the line before them.
  const Case cases[] = {
      {{"err:[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55] moov atom not found\n",
        "err:/v/a.mp4: Invalid data found when processing input\n"},
       "输入文件不完整或已损坏"},
      {{"err:/v/a.txt: Invalid data found when processing input\n"}, "不是 ffmpeg 能读取的视频"},
      {{"err:frame=  10 fps=0.0 q=-1.0 size=N/A time=00:00:01.00 bitrate=N/A speed=1x\r",
        "err:[hls @ 0x1] Failed to open file 'a_00001.ts'\n", "err:Error writing trailer: No space left on device\n",
        "err:Conversion failed!\n"},
       "磁盘空间已满"},
      {{"err:a_00000.ts: Permission denied\n"}, "没有权限"},
      {{"err:a_00000.ts: File name too long\n"}, "文件名或路径太长"},
      {{"err:Stream map '0:V:0' matches no streams.\n"}, "没有可切片的视频"},
      {{"err:[mpegts @ 0x1] Could not find tag for codec pcm_s24le in stream #1, codec not currently supported in "
        "container\n"},
       "放不进切片的格式"},
      {{"err:[h264 @ 0x1] something odd happened\n", "err:Conversion failed!\n"},
       "ffmpeg 的最后一条消息是“[h264 @ 0x1] something odd happened”。"},
      {{"err:[AVFilterGraph @ 0x1] No such filter: 'zscale'\n", "err:Error reinitializing filters!\n",
        "err:[aac @ 0x1] 2 frames left in the queue on closing\n", "err:Conversion failed!\n"},
       "缺少严格切片转换画面所需的滤镜"},
      {{"err:[graph 0 input from stream 0:0 @ 0x1] Invalid pixel format\n", "err:Error reinitializing filters!\n",
        "err:[aac @ 0x1] Qavg: 286.474\n", "err:Conversion failed!\n"},
       "ffmpeg 报告“[graph 0 input from stream 0:0 @ 0x1] Invalid pixel format”。"},
  };
  for (const Case& c : cases) {
    Job job;
    EXPECT_EQ(job.run(c.steps + std::vector<std::string>{"exit:1"}), JobResult::failed);
    const Lines lines = take_all(job.state.log_queue);
    // With fewer than two lines, size() - 2 would wrap around. Counting from the end skips the
    // child's own error lines, which are logged first.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "失败：ffmpeg 退出码 1");
    EXPECT_EQ(lines.back().rfind("原因：", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(c.reason), std::string::npos) << lines.back();
  }
}

// A child that writes 50 MB without a line break: one cut line, the job
// goes on to its end.
TEST(RunSingleJob, AnEndlessLineIsCutAndReadingGoesOn) {
  Job job;
  // The first line break in the "out" step ends the 50 MB line, so "after" must arrive as a line
  // of its own.
  EXPECT_EQ(job.run({"long:50000000", "out:\\nafter\\n", "exit:1"}), JobResult::failed);
  const Lines lines = take_all(job.state.log_queue);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(LineSplitter::MAX_LINE_BYTES, 'x') + std::string(LineSplitter::CUT_MARK));
  EXPECT_EQ(lines[1], "after");
  EXPECT_EQ(lines[2], "失败：ffmpeg 退出码 1");
}

TEST(RunSingleJob, StopBeforeStartRunsNothing) {
  Job job;
  job.state.stop_flag = true;
  EXPECT_EQ(job.run({"touch:ran"}), JobResult::stopped);
  // The child would have left this file behind had it been started.
  EXPECT_FALSE(std::filesystem::exists(job.dir / "ran"));
  EXPECT_EQ(take_all(job.state.log_queue), (Lines{"当前任务已停止。"}));
}

TEST(RunSingleJob, StopEndsTheChildAndNoMoreOutputIsLogged) {
  Job job;
  Lines lines;
  // Stop once the child's first line is in, however slowly it started.
  std::thread stopper([&] {
    const bool started = wait_until(
        [&] {
          // take_all empties the queue, so the lines are kept here for the checks at the end. No
          // lock is needed: the test's own thread touches the vector only after join.
          for (std::string& line : take_all(job.state.log_queue)) lines.push_back(std::move(line));
          return !lines.empty() && !job.state.children.running().empty();
        },
        std::chrono::seconds(30), "the child's first line");
    EXPECT_TRUE(started);
    // Set before the child is ended, so that the run finds the flag when it sees the child go and
    // reports stopped, not failed. It is set after a timeout too, so the run is still told to
    // stop.
    job.state.stop_flag = true;
    // After a timeout the list may be empty, and front() would then be undefined.
    if (!started) return;
    job.state.children.running().front()->terminate();
  });
  EXPECT_EQ(job.run({"ignore-term", "out:first\\n", "sleep:300", "lines:200000", "exit:0"}), JobResult::stopped);
  stopper.join();
  for (std::string& line : take_all(job.state.log_queue)) lines.push_back(std::move(line));
  EXPECT_EQ(lines.front(), "first");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "当前任务已停止。");
  EXPECT_EQ(lines.back(), "已停止的文件只切到 0 秒，切片不完整。");
  // The child has 200000 more lines to write after its sleep; a short log shows that they were not
  // passed on.
  EXPECT_LT(lines.size(), 100u);
}

TEST(RunSingleJob, RandomModeRenamesAfterSuccess) {
  Job job;
  EXPECT_EQ(job.run(SEGMENTS, false, true), JobResult::ok);
  // The pattern a_%05d.ts counts from 0, so this is the name the first segment had before the
  // renaming.
  EXPECT_FALSE(std::filesystem::exists(job.dir / "a_00000.ts"));
  EXPECT_EQ(take_all(job.state.log_queue), (Lines{"开始随机化切片文件名...", "随机文件名处理完成。",
                                                  "完成：切片已保存到 " + job.dir.path().string()}));
}
