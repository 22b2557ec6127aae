/*
 * Checks how ffprobe's key=value output becomes VideoFacts, and what a failed probe leaves behind.
 * parse_video_facts is tested on fixed text, shown_size on the facts it returns, and probe_video
 * on programs that are missing, faked or real. The last test makes its clips with the real ffmpeg,
 * so it needs both programs and a shell.
 */
#include "ffmpeg/probe.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.hpp"

using namespace quillmar;

TEST(ParseVideoFacts, FirstUsableRateWins) {
  struct Case {
    const char* output;
    double fps;
  };
  // A value that is no positive rate is passed over and the next line is tried: "abc" and "1/x"
  // both fail, so 12.5 wins. A zero denominator, a negative rate and one as tiny as 0.0000001
  // count as unusable, and 0 means that no rate was found. Blanks and a CR around the value do no
  // harm.
  for (const Case& c :
       {Case{"r_frame_rate=25/1\navg_frame_rate=25/1\n", 25}, Case{"r_frame_rate=0/0\navg_frame_rate=25/1\n", 25},
        Case{"r_frame_rate=30000/1001\n", 30000.0 / 1001}, Case{"r_frame_rate= 24 \n", 24},
        Case{"\n\nr_frame_rate=abc\navg_frame_rate=1/x\nr_frame_rate=12.5\n", 12.5}, Case{"r_frame_rate=0/0\n", 0},
        Case{"", 0}, Case{"r_frame_rate=0.0000001\n", 0}, Case{"r_frame_rate=-25/1\n", 0},
        Case{"avg_frame_rate=N/A\n", 0}, Case{"r_frame_rate=50/2\r\n", 25}, Case{"width=25/1\n", 0}})
    EXPECT_DOUBLE_EQ(parse_video_facts(c.output).fps, c.fps) << c.output;
}

TEST(ParseVideoFacts, ReadsThePicture) {
  const VideoFacts f = parse_video_facts(
      "width=1279\nheight=719\npix_fmt=yuv420p10le\ncolor_range=tv\ncolor_space=bt2020nc\n"
      "color_transfer=arib-std-b67\ncolor_primaries=bt2020\nfield_order=tt\nr_frame_rate=25/1\n");
  EXPECT_TRUE(f.known);
  EXPECT_EQ(f.width, 1279);
  EXPECT_EQ(f.height, 719);
  EXPECT_EQ(f.pix_fmt, "yuv420p10le");
  EXPECT_EQ(f.color_range, "tv");
  EXPECT_EQ(f.color_space, "bt2020nc");
  EXPECT_EQ(f.color_transfer, "arib-std-b67");
  EXPECT_EQ(f.color_primaries, "bt2020");
  EXPECT_EQ(f.field_order, "tt");
  // A size that is not a number reads as 0 instead of failing the parse.
  EXPECT_EQ(parse_video_facts("width=N/A\n").width, 0);
  EXPECT_FALSE(parse_video_facts("").known);
}

TEST(ParseVideoFacts, APhonesPictureIsShownTurned) {
  struct Case {
    const char* side_data;
    int width, height;
  };
  // A quarter turn either way swaps width and height, and 270 is the same as -90. A half turn, or
  // a rotation that cannot be read, leaves them as stored.
  const Case cases[] = {{"", 1920, 1080},
                        {"rotation=-90\n", 1080, 1920},
                        {"rotation=90\n", 1080, 1920},
                        {"rotation=180\n", 1920, 1080},
                        {"rotation=270\n", 1080, 1920},
                        {"rotation=N/A\n", 1920, 1080}};
  for (const Case& c : cases) {
    const PictureSize shown = shown_size(parse_video_facts("width=1920\nheight=1080\n" + std::string(c.side_data)));
    EXPECT_EQ(shown.width, c.width) << c.side_data;
    EXPECT_EQ(shown.height, c.height) << c.side_data;
  }
}

TEST(ProbeVideo, FailuresGiveNothingKnown) {
  EXPECT_FALSE(probe_video("", "/x.mp4").known);
  EXPECT_FALSE(probe_video("/nonexistent/ffprobe", "/x.mp4").known);
  // As the last argument, "exit:1" reaches the fake child as its instruction, so the probe sees a
  // program that fails.
  EXPECT_EQ(probe_video(FAKE_CHILD, "exit:1").fps, 0);  // the input path is the last argument
}

TEST(ProbeVideo, RealFfprobeOnGeneratedClips) {
  TempDir dir;
  // The lambda returns nothing because ASSERT_EQ leaves its function with a plain return.
  const auto make = [&](const char* rate, const char* name) {
    // The file name is in single quotes because the command goes through a shell.
    const std::string command = std::string(FFMPEG_PROGRAM) +
                                " -v error -y -f lavfi -i testsrc2=size=160x120:rate=" + rate +
                                " -t 1 -c:v libx264 -preset ultrafast '" + (dir / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  };
  make("25", "a.mp4");
  make("30000/1001", "b.mp4");
  const VideoFacts a = probe_video(FFPROBE_PROGRAM, dir / "a.mp4");
  EXPECT_DOUBLE_EQ(a.fps, 25);
  EXPECT_EQ(a.width, 160);
  EXPECT_EQ(a.height, 120);
  EXPECT_EQ(a.pix_fmt, "yuv420p");
  EXPECT_EQ(a.field_order, "progressive");
  // 30000/1001 is about 29.97003, so the tolerance accepts the exact fraction as well as a rounded
  // 29.97.
  EXPECT_NEAR(probe_video(FFPROBE_PROGRAM, dir / "b.mp4").fps, 29.97, 0.001);
  // The extension promises a video but the content is plain text, so this is a real ffprobe run
  // that finds no picture.
  write_file(dir / "text.mp4", "not a video");
  EXPECT_FALSE(probe_video(FFPROBE_PROGRAM, dir / "text.mp4").known);
}
