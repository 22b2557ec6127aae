/*
 * Checks what is learnt from the lines ffmpeg prints: the input's rotation, a codec the segments
 * cannot carry, and which streams were sliced or left out. OutputFacts takes the lines one by one,
 * and headings such as "Input #0", "Stream mapping:" and "Output #0" decide how later ones are
 * read, so they must be fed in order. The stream lists then go to the functions that word the
 * notices, where an empty string means there is nothing to say.
 */
#include "ffmpeg/output_facts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ffmpeg/texts.hpp"
#include "ffmpeg/web_video.hpp"

using namespace quillmar;

// Lines as ffmpeg 5.1 prints them.
TEST(OutputFacts, PrivateDataStreamsNameTheirCodec) {
  struct Case {
    const char* line;
    const char* codec;  // nullptr: not such a line
  };
  // The bracketed muxer name is required, while indentation before it is allowed. A line with
  // nothing between "codec" and the comma does not count.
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
  // Four rotations are listed and only -90 may be reported: 180 belongs to a cover picture, 45 to
  // a second video and 90 to the output.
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
  // Without a rotation line the result is empty, not 0.
  EXPECT_FALSE(upright.rotation());
  EXPECT_EQ(upright.uncarried_codec().value_or(""), "vp9");
  // Common number parsers accept "nan", so it has to be turned away explicitly.
  EXPECT_EQ(displaymatrix_rotation("displaymatrix: rotation of nan degrees"), std::nullopt);
}

// Which input streams were sliced, from the input's stream lines and the
// mapping, in copy mode (mapping after the output) and strict mode (before).
TEST(OutputFacts, TellsTheSlicedStreamsFromTheLeftOut) {
  // The output's stream lines look just like the input's, so they must not be taken for input
  // streams. The arrow line after "Press [q]" is no longer part of the mapping, which is why
  // stream 0:3 still counts as left out.
  const std::vector<const char*> copy_lines{
      "Input #0, matroska,webm, from 'multi.mkv':",
      "  Duration: 00:00:03.05, start: 0.000000, bitrate: 353 kb/s",
      // One line, split for width:
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67), 320x240 [SAR 1:1 DAR "
      "4:3], 25 fps",
      "    Metadata:",
      "      ENCODER         : Lavc59.37.100 libx265",
      "  Stream #0:1(eng): Audio: aac (LC), 44100 Hz, mono, fltp (default)",
      "  Stream #0:2[0x1100](jpn): Audio: eac3, 44100 Hz, mono, fltp, 95 kb/s",
      "  Stream #0:3: Subtitle: subrip",
      "  Stream #0:4: Attachment: ttf",
      "  Stream #0:5: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 64x64, 90k tbn (attached pic)",
      "Output #0, hls, to 'p.m3u8':",
      "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv), 320x240, q=2-31, 25 fps",
      "  Stream #0:1: Audio: aac (LC), 44100 Hz, mono, fltp (default)",
      "Stream mapping:",
      "  Stream #0:0 -> #0:0 (copy)",
      "  Stream #0:1 -> #0:1 (copy)",
      "Press [q] to stop, [?] for help",
      "  Stream #0:3 -> #0:2 (copy)",
  };
  OutputFacts facts;
  EXPECT_TRUE(facts.left_out().empty());
  for (const char* line : copy_lines) facts.feed(line);
  const auto mapped = facts.mapped();
  ASSERT_EQ(mapped.size(), 2u);
  EXPECT_EQ(mapped[0].codec, "hevc");
  // The bracket after the format holds commas of its own, so the line cannot simply be split at
  // every comma.
  EXPECT_EQ(mapped[0].pix_fmt, "yuv420p10le");
  EXPECT_EQ(mapped[1].codec, "aac");
  const auto left = facts.left_out();
  // Six input streams less the two mapped ones.
  ASSERT_EQ(left.size(), 4u);
  // The id comes without the "[0x1100](jpn)" that follows it in the line.
  EXPECT_EQ(left[0].id, "0:2");
  EXPECT_EQ(left[0].kind, "Audio");
  EXPECT_EQ(left[0].codec, "eac3");
  // ffmpeg calls a cover picture a Video stream; this flag lets the notice list it as a cover.
  EXPECT_TRUE(left[3].attached_pic);
  EXPECT_EQ(texts::left_out_line(left),
            "提示：未切入的轨道：音频 #0:2（eac3）、字幕 #0:3（subrip）、附件 #0:4（ttf）、封面图 #0:5（mjpeg）。"
            "只切入第一条视频和第一条音频，其余轨道不在切片中。");

  OutputFacts strict;
  // As ffmpeg describes a stream at verbose level.
  const char* const verbose_video =
      "  Stream #0:0[0x1](und): Video: h264 (High), 1 reference frame (avc1 / 0x31637661), yuv420p(progressive, "
      "left), 320x240, 25 fps";
  // When encoding, a mapping line holds a second arrow between the codecs, and only the first one
  // links the streams. Stream 0:2 comes after the output heading, so it must not turn up as left
  // out.
  for (const char* line :
       {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':", verbose_video,
        "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s (default)",
        "Stream mapping:", "  Stream #0:0 -> #0:0 (h264 (native) -> h264 (libx264))",
        "  Stream #0:1 -> #0:1 (aac (native) -> aac (native))", "Press [q] to stop, [?] for help",
        "Output #0, hls, to 'p.m3u8':", "  Stream #0:2: Video: h264"})
    strict.feed(line);
  ASSERT_EQ(strict.mapped().size(), 2u);
  EXPECT_EQ(strict.mapped()[0].pix_fmt, "yuv420p");
  EXPECT_TRUE(strict.left_out().empty());
  EXPECT_EQ(texts::left_out_line(strict.left_out()), "");
}

// Copy mode's one warning names what web players cannot play, and only that.
TEST(OutputFacts, CopyPlaybackWarning) {
  // The id is the same for every stream because these checks do not depend on it. Audio leaves the
  // pixel format empty.
  const auto stream = [](const char* kind, const char* codec, const char* pix_fmt = "") {
    return InputStream{"0:0", kind, codec, pix_fmt, false};
  };
  struct Case {
    std::vector<InputStream> mapped;
    bool fmp4;
    std::vector<std::string> says;  // parts of the warning; none: no warning
  };
  // Only the stream that will not play is named, so dts beside a playable h264 gives a warning
  // about audio alone. HEVC is warned about in fMP4 as well, but in other words.
  const Case cases[] = {
      {{stream("Video", "h264", "yuv420p"), stream("Audio", "aac")}, false, {}},
      {{stream("Video", "h264", "yuvj420p"), stream("Audio", "mp3")}, false, {}},
      {{stream("Video", "hevc", "yuv420p"), stream("Audio", "aac")},
       false,
       {"警告：视频是 hevc（yuv420p），原样复制进切片后", "也可把扩展名改为 mp4"}},
      {{stream("Video", "hevc", "yuv420p10le")}, true, {"fMP4 切片中的 HEVC 只有苹果设备"}},
      {{stream("Video", "h264", "yuv420p10le")}, false, {"警告：视频是 h264（yuv420p10le），"}},
      {{stream("Video", "mpeg2video", "yuv420p"), stream("Audio", "ac3")},
       false,
       {"警告：视频是 mpeg2video（yuv420p），音频是 ac3，"}},
      {{stream("Video", "h264", "yuv420p"), stream("Audio", "dts")}, false, {"警告：音频是 dts，"}},
      // hls.js plays MP3 from MPEG-TS, not from fMP4.
      {{stream("Video", "h264", "yuv420p"), stream("Audio", "mp3")}, true, {"警告：音频是 mp3，"}},
  };
  // The box names what will not play: H.264's picture format, other
  // codecs by name.
  const std::pair<std::vector<InputStream>, const char*> kinds[] = {
      {{stream("Video", "h264", "yuv444p")}, "网页无法播放 4:4:4 画面"},
      {{stream("Video", "h264", "yuv420p10le")}, "网页无法播放 10 位画面"},
      {{stream("Video", "h264", "yuv422p10le"), stream("Audio", "ac3")}, "网页无法播放 10 位 4:2:2 画面/AC3"},
      {{stream("Video", "h264", "gbrp")}, "网页无法播放 GBRP 画面"},
      {{stream("Video", "hevc", "yuv420p")}, "网页无法播放 HEVC"},
  };
  // The label puts video before audio with a slash between them. For H.264 it is read from the
  // pixel format: yuv422p10le gives 10 bits and 4:2:2, while gbrp is shown by its name in
  // capitals.
  for (const auto& [mapped, kind] : kinds) EXPECT_EQ(copy_playback_kind(mapped, false), kind);
  for (const Case& c : cases) {
    const std::string warning = copy_playback_warning(c.mapped, c.fmp4);
    // Compares both as yes or no, so an unexpected warning fails just as a missing one does.
    EXPECT_EQ(warning.empty(), c.says.empty()) << warning;
    if (warning.empty()) continue;
    // Strict slicing has to be mentioned in each warning, whatever the codec.
    EXPECT_NE(warning.find("严格按秒切片"), std::string::npos) << warning;
    for (const std::string& part : c.says) EXPECT_NE(warning.find(part), std::string::npos) << warning;
  }
}
