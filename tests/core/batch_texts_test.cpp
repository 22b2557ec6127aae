#include <gtest/gtest.h>

#include "batch/texts.hpp"

using namespace quillmar;

// The batch's closing lines, worded once here; the other tests take them
// from these functions.
TEST(BatchTexts, ClosingLines) {
  const std::pair<std::string, std::string> cases[] = {
      {texts::done_summary(2), "批量完成：共成功处理 2 个文件。"},
      {texts::failed_summary(2, 1), "批量完成：成功 2 个，失败 1 个。"},
      {texts::stopped_summary(0, 1), "任务已停止，已完成 0 / 1 个文件。"},
      {texts::stop_forced(std::chrono::seconds(3)), "ffmpeg 在 3 秒内没有退出，已强制结束。"},
      {texts::stop_forced(std::chrono::milliseconds(500)), "ffmpeg 在 0.5 秒内没有退出，已强制结束。"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}
