/*
 * Checks how single lines of ffmpeg output become progress readings, and how a series of them
 * becomes the share of a job that is done. The first test sends a table of lines through
 * read_progress_line and compares the kind and the seconds found. The second feeds lines to
 * JobProgress in a set order and asks for the fraction between them. That order matters, because
 * each expected fraction depends on the duration and the positions fed before it.
 */
#include "ffmpeg/progress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace quillmar;

namespace {

using Kind = ProgressLine::Kind;
// In the table, this is a reading without a usable time, which is not the same as a reading of
// zero seconds.
constexpr std::optional<double> NA = std::nullopt;

// Compares presence first, then value. The ASSERT returns from this helper only, so the calling
// test goes on, and *got is never read when it is empty.
void expect_near(std::optional<double> got, std::optional<double> want) {
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-9);
  }
}

}  // namespace

// Lines as ffmpeg 5.1 prints them (progress lines end in CR, cut off by the
// line reader), and lines that only look alike.
TEST(ProgressLine, ReadsWhatFfmpegPrints) {
  struct Case {
    std::string line;
    Kind kind;
    std::optional<double> seconds;
  };
  // Times are hours, minutes and seconds: 01:02:03.45 is 3600 + 120 + 3.45 = 3723.45. A negative
  // time reads as 0.0, while 61 minutes still makes a progress line, but one without seconds.
  const Case cases[] = {
      {"  Duration: 00:00:12.00, start: 0.000000, bitrate: 842 kb/s", Kind::duration, 12.0},
      {"  Duration: 01:02:03.45, start: 0.000000, bitrate: 1 kb/s", Kind::duration, 3723.45},
      {"  Duration: N/A, start: 0.000000, bitrate: N/A", Kind::duration, NA},
      {"  Duration: 123:00:00.50, start: 1.4", Kind::duration, 442800.5},  // hours over 99
      // strict (libx264), HLS muxer
      {"frame=    1 fps=0.0 q=0.0 size=N/A time=00:00:00.04 bitrate=N/A speed=21.7x    ", Kind::progress, 0.04},
      {"frame=  300 fps=0.0 q=-1.0 Lsize=N/A time=00:00:12.01 bitrate=N/A speed=21.8x    ", Kind::progress, 12.01},
      // copy, segment muxer, no video
      {"size=N/A time=00:00:00.00 bitrate=N/A speed=   0x    ", Kind::progress, 0.0},
      {"size=N/A time=00:00:12.01 bitrate=N/A speed=5.53e+03x    ", Kind::progress, 12.01},
      {"frame=   25 fps=0.0 q=-1.0 Lsize=      43kB time=00:00:00.88 bitrate= 396.5kbits/s speed=10.8x", Kind::progress,
       0.88},
      {"frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    ", Kind::progress, NA},
      {"frame=    3 fps=0.0 q=0.0 size=       0kB time=-00:00:00.08 bitrate=N/A speed=N/A", Kind::progress, 0.0},
      {"frame= 9999 fps=25 q=28.0 size=N/A time=100:00:00.00 bitrate=N/A speed=1x", Kind::progress, 360000.0},
      {"frame=   10 fps=0.0 q=0.0 size=N/A bitrate=N/A", Kind::other, NA},  // no time at all
      // look-alikes
      {"[hls @ 0x55] Opening 'out/time=00:00:05.00.ts' for writing", Kind::other, NA},
      {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Duration: 00:00:01.00.mp4':", Kind::other, NA},
      {"frame=x time=00:61:00.00", Kind::progress, NA},
      {"", Kind::other, NA},
  };
  for (const Case& c : cases) {
    // Failures inside expect_near report the helper's own position, so the trace is what tells
    // which input line failed.
    SCOPED_TRACE(c.line);
    const ProgressLine read = read_progress_line(c.line);
    EXPECT_EQ(read.kind, c.kind);
    expect_near(read.seconds, c.seconds);
  }
}

// The share done never goes back, is capped at the end, and waits for the
// input's duration; a later duration (an output's) changes nothing.
TEST(JobProgress, RisesWithTheInputsDuration) {
  JobProgress progress;
  expect_near(progress.fraction(), 0.0);
  // This position comes before the duration is known. It has to be kept, since the duration line
  // alone then gives 1 / 10 = 0.1.
  progress.feed("frame=    1 fps=0.0 q=0.0 size=N/A time=00:00:01.00 bitrate=N/A speed=1x");
  EXPECT_EQ(progress.fraction(), std::nullopt);
  EXPECT_TRUE(progress.feed("  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s"));
  expect_near(progress.fraction(), 0.1);
  EXPECT_FALSE(progress.feed("  Duration: 00:00:20.00, start: 0.000000, bitrate: 1 kb/s"));
  EXPECT_TRUE(progress.feed("frame=  100 fps=0.0 q=0.0 size=N/A time=00:00:04.00 bitrate=N/A speed=2x"));
  expect_near(progress.fraction(), 0.4);
  progress.feed("frame=  101 fps=0.0 q=0.0 size=N/A time=00:00:03.00 bitrate=N/A speed=2x");
  expect_near(progress.fraction(), 0.4);
  // 10.02 of 10 seconds would be 1.002, so this needs the cap.
  progress.feed("frame=  400 fps=0.0 q=-1.0 Lsize=N/A time=00:00:10.02 bitrate=N/A speed=2x");
  expect_near(progress.fraction(), 1.0);

  // An input of unknown length has no fraction, however far its position moves.
  JobProgress live;
  live.feed("  Duration: N/A, start: 0.000000, bitrate: N/A");
  live.feed("frame=  100 fps=0.0 q=0.0 size=N/A time=00:00:04.00 bitrate=N/A speed=2x");
  EXPECT_EQ(live.fraction(), std::nullopt);
}
