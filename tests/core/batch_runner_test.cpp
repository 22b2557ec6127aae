#include "batch/batch_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "batch/texts.hpp"
#include "support/environment.hpp"
#include "support/queued_lines.hpp"
#include "support/recorded_end.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The fake child writes the segment that ffmpeg's options name; an input
// named "exit:N" makes it exit with N first.
struct Batch {
  TempDir dir;
  SharedState state;
  RecordedEnd completion;
  Payload payload;

  Batch() {
    payload.settings.seconds = 10;
    payload.settings.ext = "ts";
    payload.ffmpeg = FAKE_CHILD;
    payload.settings.make_m3u8 = false;
    set_environment("FAKE_CHILD_STEPS", "mimic");
    // Inputs are names relative to the folder, so that a name such as
    // "exit:1" reaches the fake child as a step.
    fs::current_path(dir.path());
  }
  ~Batch() {
    set_environment("FAKE_CHILD_STEPS", "");
    fs::current_path(saved_folder);
  }
  const fs::path saved_folder = fs::current_path();

  void add(const std::string& input, const std::string& stem) {
    payload.tasks.push_back({input, dir / "out_slices" / stem, stem, ""});
  }

  bool create_inputs = true;

  Lines run() {
    for (const SliceTask& task : payload.tasks)
      if (create_inputs && !fs::exists(task.input_path)) std::ofstream(task.input_path) << "x";
    BatchTools tools;
    tools.find_ffprobe = [](const fs::path&) { return fs::path(); };
    tools.probe = [](const fs::path&, const fs::path&, const std::atomic<bool>&) { return VideoFacts{}; };
    state.progress.begin(payload.tasks);
    run_batch(state, payload, completion, tools);
    return take_all(state.log_queue);
  }
};

bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(RunBatch, AllSucceed) {
  Batch b;
  b.add("one.mp4", "one");
  b.add("two.mp4", "two");
  const Lines log = b.run();
  EXPECT_EQ(b.completion.calls, 1);
  EXPECT_TRUE(b.completion.ok);
  EXPECT_EQ(b.completion.summary, texts::done_summary(2));
  EXPECT_EQ(b.completion.end.outcome, BatchEnd::Outcome::done);
  EXPECT_TRUE(has(log, "[2/2] 开始处理：two.mp4"));
  EXPECT_TRUE(has(log, "输出目录：" + (b.dir / "out_slices" / "two").string()));
  EXPECT_TRUE(has(log, "切片前缀：two"));
  EXPECT_FALSE(has(log, "播放列表："));
  EXPECT_EQ(log.back(), texts::done_summary(2));
  EXPECT_EQ(log[log.size() - 2], "");
}

TEST(RunBatch, OneFailureIsCountedAndNamed) {
  Batch b;
  b.add("one.mp4", "one");
  b.add("exit:1", "two");
  b.add("three.mp4", "three");
  const Lines log = b.run();
  EXPECT_FALSE(b.completion.ok);
  EXPECT_EQ(b.completion.summary, texts::failed_summary(2, 1));
  EXPECT_EQ(b.completion.end.outcome, BatchEnd::Outcome::failed);
  EXPECT_EQ(log.back(), "失败文件：exit:1");
  EXPECT_TRUE(has(log, "[3/3] 开始处理：three.mp4"));
}

// Several jobs at once: they really overlap (each child waits to meet the
// others), share the out_slices above their folders, are counted in the
// batch's order, and each writes its lines as one block.
TEST(RunBatch, JobsRunTogetherAndLogABlockEach) {
  Batch b;
  set_environment("FAKE_CHILD_STEPS", "meet:3 mimic");
  b.payload.jobs = 3;
  b.add("one.mp4", "one");
  b.add("exit:1", "two");
  b.add("three.mp4", "three");
  const Lines log = b.run();
  EXPECT_EQ(b.completion.end.outcome, BatchEnd::Outcome::failed);
  EXPECT_EQ(b.completion.end.succeeded, 2u);
  EXPECT_EQ(b.completion.end.failed_names, Lines{"exit:1"});
  EXPECT_EQ(log.back(), "失败文件：exit:1");
  const std::vector<std::pair<std::string, std::string>> blocks = {
      {"[1/3] 开始处理：one.mp4", "完成：切片已保存到 " + (b.dir / "out_slices" / "one").string()},
      {"[2/3] 开始处理：exit:1", "失败：ffmpeg 退出码 1"},
      {"[3/3] 开始处理：three.mp4", "完成：切片已保存到 " + (b.dir / "out_slices" / "three").string()}};
  for (const auto& [first, last] : blocks) {
    const auto begins = std::find(log.begin(), log.end(), first);
    const auto ends = std::find(begins, log.end(), last);
    ASSERT_NE(ends, log.end()) << first;
    EXPECT_TRUE(std::none_of(begins + 1, ends, [](const std::string& line) {
      return line.find("开始处理") != std::string::npos;
    })) << first;
  }
}

// An input deleted after Start: the task says so, and the batch goes on.
TEST(RunBatch, AnInputGoneSinceStartIsSaidToBeGone) {
  Batch b;
  b.add("gone.mp4", "gone");
  b.add("here.mp4", "here");
  std::ofstream("here.mp4") << "x";
  b.create_inputs = false;
  const Lines log = b.run();
  EXPECT_TRUE(has(log, "失败：输入文件已不存在（可能在开始后被移动或删除）：gone.mp4"));
  EXPECT_EQ(b.completion.summary, texts::failed_summary(1, 1));
}

TEST(RunBatch, HeaderShowsIndexPlaylistAndCommand) {
  Batch b;
  b.payload.settings.make_m3u8 = true;
  for (int i = 1; i <= 5; ++i)
    b.payload.tasks.push_back({"v" + std::to_string(i) + ".mp4", b.dir / "o", "p", "list.m3u8"});
  const Lines log = b.run();
  const auto at = std::find(log.begin(), log.end(), "[3/5] 开始处理：v3.mp4");
  ASSERT_NE(at, log.end());
  EXPECT_EQ(*(at - 1), std::string(96, '-'));
  EXPECT_EQ(*(at - 2), "");
  EXPECT_EQ(*(at + 4), "播放列表：list.m3u8");
  EXPECT_EQ(*(at + 5), "执行命令：");
  EXPECT_EQ((at + 6)->rfind(std::string(FAKE_CHILD) + " -y -loglevel level+verbose -i v3.mp4 ", 0), 0u) << *(at + 6);
}

TEST(RunBatch, FailureOutsideAJobEndsTheBatch) {
  Batch b;
  write_file(b.dir / "blocker");
  b.payload.tasks.push_back({"one.mp4", b.dir / "blocker" / "out_slices", "one", ""});
  b.add("two.mp4", "two");
  const Lines log = b.run();
  EXPECT_EQ(b.completion.calls, 1);
  EXPECT_FALSE(b.completion.ok);
  EXPECT_EQ(b.completion.summary, "执行过程中出现异常，请查看日志。");
  EXPECT_EQ(b.completion.end.outcome, BatchEnd::Outcome::error);
  EXPECT_EQ(log.back().rfind("\n异常：", 0), 0u);
  EXPECT_FALSE(has(log, "[2/2] 开始处理：two.mp4"));
  // The end record names the file that ended it and counts those never
  // started, so that no file is neither done nor named.
  EXPECT_EQ(b.completion.end.ended_by, "one.mp4");
  EXPECT_EQ(b.completion.end.not_started, 1u);
}

TEST(RunBatch, StopBeforeTheFirstTaskRunsNothing) {
  Batch b;
  b.add("one.mp4", "one");
  b.state.stop_flag = true;
  const Lines log = b.run();
  EXPECT_EQ(b.completion.summary, texts::stopped_summary(0, 1));
  EXPECT_EQ(b.completion.end.outcome, BatchEnd::Outcome::stopped);
  EXPECT_EQ(log, (Lines{"", texts::stopped_summary(0, 1)}));
  EXPECT_FALSE(fs::exists(b.dir / "out_slices"));
}

TEST(RunBatch, BannerListsTheSettings) {
  Payload p;
  p.tasks.resize(2);
  p.settings.seconds = 2.5;
  p.settings.ext = "ts";
  p.settings.make_m3u8 = true;
  EXPECT_EQ(texts::batch_banner(p),
            (Lines{std::string(96, '='), "准备开始切片，共 2 个文件",
                   "默认输出目录：每个源文件目录下的 out_slices\\文件名", "切片时长：2.5 秒", "输出扩展名：ts",
                   "生成 m3u8：是", "严格切片：否", "随机文件名：否", std::string(96, '=')}));
}

// A name longer than the file system takes fails before anything is
// written, with the length and what to do.
TEST(RunBatch, NameTooLongFailsBeforeAnythingIsWritten) {
  Batch b;
  const std::string stem(250, 'p');
  b.add(stem + ".mp4", stem);
  const Lines log = b.run();
  EXPECT_FALSE(b.completion.ok);
  EXPECT_TRUE(has(log, "失败：切片文件名太长：" + stem + "_00000.ts"));
  const std::string unit = HOST_PLATFORM == Platform::windows ? "259 个字符" : "259 字节";
  EXPECT_TRUE(has(log, "原因：文件名太长（" + unit + "，上限 255）：请在“输出前缀”中填一个短一些的前缀"));
  EXPECT_FALSE(fs::exists(b.dir / "out_slices"));
}
