/*
 * Checks the steps from frame timestamps to a rate: parse_frame_times turns CSV text into seconds,
 * peak_rate measures the densest second, and strict_rate weighs that peak against a stated rate.
 * The steps are tested apart, and a missing peak travels as an empty optional.
 */
#include "ffmpeg/frame_rate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quillmar;

namespace {

// Frames at `rate` from `from` for `seconds`.
void add_frames(std::vector<double>& times, double from, double seconds, double rate) {
  // Rounding makes 10 s at 30000/1001 (299.7) come to 300 frames. The end time is left out, so
  // joined runs share no frame.
  for (long i = 0; i < std::lround(seconds * rate); ++i) times.push_back(from + static_cast<double>(i) / rate);
}

}  // namespace

TEST(PeakRate, TheMostFramesInAnySecond) {
  struct Case {
    const char* name;
    std::vector<double> times;
    std::optional<double> peak;
  };
  std::vector<double> joined;  // 10, 30 and 10 frames a second, 5 s each
  add_frames(joined, 0, 5, 10);
  add_frames(joined, 5, 5, 30);
  add_frames(joined, 10, 5, 10);
  std::vector<double> ntsc;
  add_frames(ntsc, 0, 10, 30000.0 / 1001);
  std::vector<double> phone;  // 30 a second with every seventh frame missing
  add_frames(phone, 0, 10, 30);
  // A repeated time must not count as a frame: 30 neighbouring slots hold at least four repeats,
  // which leaves a peak of 26.
  for (std::size_t i = 3; i < phone.size(); i += 7) phone[i] = phone[i - 1];
  std::vector<double> out_of_order{0.0, 0.1, 0.0333, 0.0667, 0.2, 0.1333, 0.1667};
  // For a clip under a second the expected value is intervals over span: 7 times across 0.2 s give
  // 6 / 0.2 = 30. A single time has no interval, hence no rate.
  const Case cases[] = {
      {"10/30/10 fps", joined, 30},         {"29.97 fps", ntsc, 30},
      {"phone, frames missing", phone, 26}, {"shorter than a second", out_of_order, 30},
      {"one frame", {1.0}, std::nullopt},   {"none", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto peak = peak_rate(c.times);
    ASSERT_EQ(peak.has_value(), c.peak.has_value()) << c.name;
    if (peak) {
      EXPECT_NEAR(*peak, *c.peak, 0.01) << c.name;
    }
  }
}

TEST(StrictRate, FastEnoughForTheFastestPartAndNoFasterThanTheWeb) {
  struct Case {
    double stated;
    std::optional<double> peak;
    double rate;
  };
  // A peak one frame above the stated rate does not raise it (25 against 26 stays 25), but 30
  // against 10 does. A stated 0 yields to the peak, and 120 is capped at 60.
  const Case cases[] = {
      {10, 30, 30},         {30000.0 / 1001, 30, 30000.0 / 1001},
      {25, 26, 25},         {30, std::nullopt, 30},
      {0, 24, 24},          {120, 120, 60},
      {0, std::nullopt, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(strict_rate(c.stated, c.peak), c.rate) << c.stated << " " << c.peak.value_or(-1);
}

TEST(FrameTimes, CsvFieldsWithAndWithoutATime) {
  // Fields without a time are dropped, not read as 0.
  EXPECT_EQ(parse_frame_times("0.000000,\n0.033333\r\n\nN/A,\n,\n1.5,\n"), (std::vector<double>{0, 0.033333, 1.5}));
}
