#include "ffmpeg/output_facts.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace quillmar;

// Lines as ffmpeg 5.1 prints them.
TEST(OutputFacts, PrivateDataStreamsNameTheirCodec) {
  struct Case {
    const char* line;
    const char* codec;  // nullptr: not such a line
  };
  for (const Case& c : {
           Case{"[mpegts @ 0x56500cb6e700] Stream 0, codec vp9, is muxed as a private data stream and may not be "
                "recognized upon reading.",
                "vp9"},
           Case{"    [mpegts @ 0x555a7df51e40] Stream 1, codec pcm_s16le, is muxed as a private data stream and may "
                "not be recognized upon reading.",
                "pcm_s16le"},
           Case{"[hls @ 0x56500cb369c0] Opening 'a_00000.ts' for writing", nullptr},
           Case{"[mpegts @ 0x1] Stream 1, codec , is muxed as a private data stream", nullptr},
           Case{"Stream 0, codec vp9, is muxed as a private data stream", nullptr},
           Case{"frame=   75 fps=0.0 q=-1.0 Lsize=N/A time=00:00:03.00 bitrate=N/A speed= 412x", nullptr},
       }) {
    const auto codec = private_stream_codec(c.line);
    EXPECT_EQ(codec.value_or("<none>"), c.codec ? c.codec : "<none>") << c.line;
  }
}

TEST(OutputFacts, RotationComesFromTheMappedInputVideoOnly) {
  const std::vector<const char*> lines{
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'r.mp4':",
      "  Stream #0:0[0x1](und): Video: mjpeg (Baseline), yuvj420p, 64x64, 90k tbn (attached pic)",
      "    Side data:",
      "      displaymatrix: rotation of 180.00 degrees",
      "  Stream #0:1[0x2](und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), 160x120, 25 fps (default)",
      "    Side data:",
      "      displaymatrix: rotation of -90.00 degrees",
      "  Stream #0:2[0x3](und): Video: h264, 160x120",
      "      displaymatrix: rotation of 45.00 degrees",
      "Output #0, segment, to 'a_%05d.ts':",
      "      displaymatrix: rotation of 90.00 degrees",
  };
  OutputFacts facts;
  for (const char* line : lines) facts.feed(line);
  EXPECT_EQ(facts.rotation(), -90);
  EXPECT_FALSE(facts.uncarried_codec());

  OutputFacts upright;
  for (const char* line :
       {"Input #0, matroska,webm, from 'v.webm':", "  Stream #0:0: Video: vp9, 160x120", "Output #0, hls, to 'p.m3u8':",
        "[mpegts @ 0x5] Stream 0, codec vp9, is muxed as a private data stream and may not be"})
    upright.feed(line);
  EXPECT_FALSE(upright.rotation());
  EXPECT_EQ(upright.uncarried_codec().value_or(""), "vp9");
  EXPECT_EQ(displaymatrix_rotation("displaymatrix: rotation of nan degrees"), std::nullopt);
}
