#include "batch/batch_progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

using namespace quillmar;
using Phase = ProgressView::Phase;
using namespace std::chrono_literals;

namespace {

// Tasks whose inputs do not exist: every file weighs the same.
std::vector<SliceTask> tasks(int count) {
  std::vector<SliceTask> made;
  for (int i = 1; i <= count; ++i) made.push_back({"no-such-folder/f" + std::to_string(i) + ".mp4", "", "", ""});
  return made;
}

}  // namespace

// The batch's share is (files ended + this file's share) / files: it passes
// 1/3 and 2/3 between files, never goes back, and is whole at the end.
TEST(BatchProgress, CountsFilesAndTheRunningShare) {
  BatchProgress progress;
  EXPECT_EQ(progress.view().phase, Phase::idle);
  progress.begin(tasks(3));
  EXPECT_TRUE(progress.view().preparing);
  progress.begin_file(1);
  EXPECT_EQ(progress.view().file_name, "f1.mp4");
  EXPECT_TRUE(progress.view().preparing);
  progress.update_file(1, 0.5);
  EXPECT_FALSE(progress.view().preparing);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 0.5 / 3);
  progress.update_file(1, 0.25);  // an earlier time seen late
  EXPECT_DOUBLE_EQ(progress.view().file_fraction.value(), 0.5);
  progress.end_file(1, true);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 1.0 / 3);
  progress.begin_file(2);
  EXPECT_EQ(progress.view().file_name, "f2.mp4");
  EXPECT_TRUE(progress.view().preparing);  // again, until ffmpeg's first progress
  progress.update_file(2, std::nullopt);   // no duration: busy, the batch keeps its share
  EXPECT_EQ(progress.view().file_fraction, std::nullopt);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 1.0 / 3);
  progress.end_file(2, false);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 2.0 / 3);
  progress.end_file(2, false);  // not running: nothing
  progress.begin_file(3);
  progress.end(false);
  const ProgressView done = progress.view();
  EXPECT_EQ(done.phase, Phase::finished);
  EXPECT_DOUBLE_EQ(done.batch_fraction, 1.0);
  EXPECT_EQ(done.succeeded, 1);
  EXPECT_EQ(done.failed, 1);

  progress.begin(tasks(2));  // the next Start begins again
  EXPECT_EQ(progress.view().batch_fraction, 0.0);
  progress.begin_file(1);
  progress.update_file(1, 0.4);
  progress.end(true);
  EXPECT_EQ(progress.view().phase, Phase::stopped);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 0.2);
}

// Files running at once: the view shows the lowest running one, and the
// batch's share counts each one's part.
TEST(BatchProgress, FilesRunningAtOnce) {
  BatchProgress progress;
  progress.begin(tasks(4));
  progress.begin_file(1);
  progress.begin_file(2);
  progress.update_file(2, 0.5);
  EXPECT_EQ(progress.view().file, 1);
  EXPECT_TRUE(progress.view().preparing);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 0.5 / 4);
  progress.update_file(1, 0.5);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 1.0 / 4);
  progress.end_file(1, true);
  EXPECT_EQ(progress.view().file, 2);
  EXPECT_EQ(progress.view().file_name, "f2.mp4");
  EXPECT_DOUBLE_EQ(progress.view().file_fraction.value(), 0.5);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 1.5 / 4);
}

// One long file among short ones: the share follows the bytes (and the
// seconds once ffmpeg tells them), not the count of files.
TEST(BatchProgress, FilesWeighTheirSizeThenTheirDuration) {
  using W = std::vector<FileWeight>;
  constexpr std::uint64_t MB = 1'000'000;
  struct Case {
    const char* what;
    W files;
    std::vector<double> done;
    double share;
  };
  const Case cases[] = {
      {"equal sizes: the count", {{MB, {}}, {MB, {}}, {MB, {}}, {MB, {}}}, {1, 0.5}, 1.5 / 4},
      {"three short done before a long one", {{MB, {}}, {MB, {}}, {MB, {}}, {97 * MB, {}}}, {1, 1, 1, 0}, 0.03},
      {"the long one first, half done", {{97 * MB, {}}, {MB, {}}, {MB, {}}, {MB, {}}}, {0.5}, 0.485},
      {"an unknown size weighs the average", {{MB, {}}, {0, {}}, {3 * MB, {}}}, {1, 1, 0}, 0.5},
      {"no size known: the count", {{0, {}}, {0, {}}}, {1}, 0.5},
      // A small file that is long (a low bit rate) outweighs a big short one
      // once its duration is known; the rest are sized at the known rate.
      {"durations where known", {{MB, 600.0}, {10 * MB, 60.0}, {MB, {}}}, {1}, 600.0 / (600 + 60 + 660.0 / 11)},
      {"all done", {{MB, 1.0}, {MB, {}}}, {1, 1}, 1},
      // Several at once: the first and third half done, the second done.
      {"files running at once", {{MB, {}}, {MB, {}}, {MB, {}}, {MB, {}}}, {0.5, 1, 0.5}, 2.0 / 4},
      {"nothing", {}, {}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(batch_share(c.files, c.done), c.share, 1e-12) << c.what;
}

TEST(BatchProgress, WeighsTheInputsBySize) {
  TempDir dir;
  std::ofstream(dir / "small.mp4") << std::string(1000, 'x');
  std::ofstream(dir / "big.mp4") << std::string(3000, 'x');
  const std::vector<SliceTask> files{{dir / "small.mp4", "", "", ""}, {dir / "big.mp4", "", "", ""}};
  BatchProgress progress;
  progress.begin(files);
  progress.weigh_by_size(files);
  progress.begin_file(1);
  progress.end_file(1, true);
  EXPECT_DOUBLE_EQ(progress.view().batch_fraction, 0.25);
}

TEST(BatchProgress, SecondsLeftFromTheRateSoFar) {
  EXPECT_EQ(seconds_left(1, 0.5), std::nullopt);     // too early to tell
  EXPECT_EQ(seconds_left(60, 0.005), std::nullopt);  // too little done
  EXPECT_EQ(seconds_left(60, 1), std::nullopt);
  EXPECT_DOUBLE_EQ(seconds_left(30, 0.25).value(), 90);
}

TEST(BatchProgress, StatusText) {
  const auto view = [](Phase phase, int file, std::optional<double> share, double batch, int ok, int failed,
                       std::chrono::steady_clock::duration elapsed) {
    ProgressView v;
    v.phase = phase;
    v.file = file;
    v.files = 3;
    v.file_fraction = share;
    v.batch_fraction = batch;
    v.succeeded = ok;
    v.failed = failed;
    v.elapsed = elapsed;
    return v;
  };
  const auto named = [](ProgressView v, const char* name) {
    v.file_name = name;
    return v;
  };
  const auto preparing = [](ProgressView v) {
    v.preparing = true;
    return v;
  };
  struct Case {
    ProgressView view;
    std::string text;
  };
  const Case cases[] = {
      {view(Phase::idle, 0, 0.0, 0, 0, 0, 0s), ""},
      {view(Phase::running, 1, 0.0, 0, 0, 0, 0s), "第 1/3 个文件：0%，全部 0%"},
      {named(view(Phase::running, 2, 0.25, 0.4, 1, 0, 1s), "VID_0423.mp4"),
       "第 2/3 个文件 VID_0423.mp4：25%，全部 40%"},
      {preparing(named(view(Phase::running, 2, 0.0, 0.4, 1, 0, 1s), "VID_0423.mp4")),
       "第 2/3 个文件 VID_0423.mp4：正在准备…，全部 40%"},
      {view(Phase::running, 2, 0.999, 0.666, 1, 0, 20s), "第 2/3 个文件：99%，全部 66%，剩余约 11 秒"},
      {view(Phase::running, 2, 0.5, 0.5, 1, 0, 90s), "第 2/3 个文件：50%，全部 50%，剩余约 1 分 30 秒"},
      {view(Phase::running, 1, 0.1, 1.0 / 30, 0, 0, 600s), "第 1/3 个文件：10%，全部 3%，剩余约 4 小时 50 分"},
      {view(Phase::running, 3, std::nullopt, 2.0 / 3, 2, 0, 1s), "第 3/3 个文件：时长未知，全部 66%"},
      {view(Phase::finished, 3, 1.0, 1, 3, 0, 9s), "全部完成：3/3 个文件"},
      {view(Phase::finished, 3, 1.0, 1, 2, 1, 9s), "已结束：成功 2/3 个文件，失败 1 个"},
      {view(Phase::stopped, 2, 0.4, 0.46, 1, 0, 9s), "已停止：已完成 1/3 个文件"},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_text(c.view), c.text);

  // The closing text names the failed files, up to three, and says how far
  // a stopped file came.
  ProgressView failed = view(Phase::finished, 3, 1.0, 1, 1, 2, 9s);
  failed.failed_names = {"a.mp4", "坏的.mov"};
  EXPECT_EQ(progress_text(failed), "已结束：成功 1/3 个文件，失败 2 个：a.mp4、坏的.mov");
  failed.failed_names = {"a", "b", "c", "d"};
  EXPECT_EQ(progress_text(failed), "已结束：成功 1/3 个文件，失败 2 个");
  ProgressView stopped = view(Phase::stopped, 2, 0.4, 0.46, 1, 0, 9s);
  stopped.stopped_reach = "124.5 / 7200 秒";
  EXPECT_EQ(progress_text(stopped), "已停止：已完成 1/3 个文件；第 2 个文件只切到 124.5 / 7200 秒，切片不完整");
}
