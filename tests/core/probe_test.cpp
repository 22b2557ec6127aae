#include "ffmpeg/probe.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.hpp"

using namespace quillmar;

TEST(ParseFpsOutput, FirstUsableRateWins) {
  struct Case {
    const char* output;
    double fps;
  };
  for (const Case& c : {Case{"25/1\n25/1\n", 25}, Case{"0/0\n25/1\n", 25}, Case{"30000/1001\n", 30000.0 / 1001},
                        Case{" 24 \n", 24}, Case{"\n\nabc\n1/x\n12.5\n", 12.5}, Case{"0/0\n", 0}, Case{"", 0},
                        Case{"0.0000001\n", 0}, Case{"-25/1\n", 0}, Case{"N/A\n", 0}, Case{"50/2\r\n", 25}})
    EXPECT_DOUBLE_EQ(parse_fps_output(c.output), c.fps) << c.output;
}

TEST(ProbeFps, FailuresGiveZero) {
  EXPECT_EQ(probe_fps("", "/x.mp4"), 0);
  EXPECT_EQ(probe_fps("/nonexistent/ffprobe", "/x.mp4"), 0);
  EXPECT_EQ(probe_fps(FAKE_CHILD, "exit:1"), 0);  // the input path is the last argument
}

TEST(ProbeFps, RealFfprobeOnGeneratedClips) {
  TempDir dir;
  const auto make = [&](const char* rate, const char* name) {
    const std::string command = std::string(FFMPEG_PROGRAM) +
                                " -v error -y -f lavfi -i testsrc2=size=160x120:rate=" + rate +
                                " -t 1 -c:v libx264 -preset ultrafast '" + (dir / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  };
  make("25", "a.mp4");
  make("30000/1001", "b.mp4");
  EXPECT_DOUBLE_EQ(probe_fps(FFPROBE_PROGRAM, dir / "a.mp4"), 25);
  EXPECT_NEAR(probe_fps(FFPROBE_PROGRAM, dir / "b.mp4"), 29.97, 0.001);
  write_file(dir / "text.mp4", "not a video");
  EXPECT_EQ(probe_fps(FFPROBE_PROGRAM, dir / "text.mp4"), 0);
}
