/*
 * Checks the ffmpeg command that build_command makes from a task, run settings and facts about the
 * source. No file is read and no ffmpeg runs: the paths are made up, and the facts come from a
 * probe function or a SourceFacts value handed in by each test. The tests compare whole lines or
 * runs of neighbouring arguments, covering copying, strict re-encoding, container choice, padding
 * and the ladder. Others cover the displayed line, placeholders in names and the key frame
 * interval that strict commands rely on.
 */
#include "ffmpeg/command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "base/command_line.hpp"

using namespace quillmar;
using Args = std::vector<std::string>;

namespace {

// Input, output folder, name prefix and playlist name. The names hold no percent sign and no
// leading dash, so commands built from them use absolute output paths.
const SliceTask TASK{"/v/a.mp4", "/v/out_slices", "a", "playlist.m3u8"};

// An ordinary source: 8-bit 4:2:0, even-sized, progressive, SDR.
VideoFacts ordinary(double fps) {
  VideoFacts f;
  // Without this flag the source counts as unknown, and a strict command gets a precautionary
  // scale and format filter. A frame rate of 0 beside it means that only the rate is missing.
  f.known = true;
  f.fps = fps;
  f.width = 1920;
  f.height = 1080;
  f.pix_fmt = "yuv420p";
  f.field_order = "progressive";
  f.color_transfer = "bt709";
  return f;
}

// Returns a probe that ignores both paths it is called with. The rate is captured by value, so the
// probe can outlive this call.
VideoProbe fixed_rate(double fps) {
  return [fps](const std::filesystem::path&, const std::filesystem::path&) { return ordinary(fps); };
}

// Matches whole arguments, not parts of them: looking for -r does not find -reset_timestamps.
bool contains(const Args& args, const std::string& value) {
  return std::find(args.begin(), args.end(), value) != args.end();
}

}  // namespace

// Pins the complete copy command, so an added, lost or moved argument shows up here. 0:V:0 takes
// the first video stream that is not an attached picture, and the question mark in 0:a:0? lets a
// source without sound pass; the shell would treat that mark as a pattern, so it is quoted.
TEST(BuildCommand, DefaultsCopyIntoHlsAndDisplayAsDocumented) {
  const auto cmd =
      build_command({TASK, {.seconds = 10, .ext = "ts", .make_m3u8 = true}}, "/usr/bin/ffmpeg", "", fixed_rate(0));
  ASSERT_TRUE(cmd.ok());
  EXPECT_EQ(cmd->playlist_path, std::filesystem::path("/v/out_slices/playlist.m3u8"));
  EXPECT_EQ(
      format_command(cmd->args, Platform::posix),
      "/usr/bin/ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map '0:a:0?' -dn -sn -c:v copy -c:a copy -f hls "
      "-hls_time 10.0 -hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
      "/v/out_slices/a_%05d.ts /v/out_slices/playlist.m3u8");
}

TEST(BuildCommand, StrictWithProbedRate) {
  const auto cmd = build_command({TASK, {.seconds = 10, .ext = "ts", .strict = true, .make_m3u8 = true}}, "ffmpeg",
                                 "ffprobe", fixed_rate(30));
  ASSERT_TRUE(cmd.ok());
  // Searched as one unbroken run, so the order counts too. The interval is 30 frames a second × 10
  // seconds = 300. Setting -g and -keyint_min alike and turning scene cuts off leaves no key
  // frames at other places, and the expression forces one at 0, 10, 20 seconds and so on.
  const Args expected_middle{"-c:v",
                             "libx264",
                             "-preset",
                             "veryfast",
                             "-crf",
                             "23",
                             "-g",
                             "300",
                             "-keyint_min",
                             "300",
                             "-sc_threshold",
                             "0",
                             "-force_key_frames",
                             "expr:gte(t,n_forced*10.0)",
                             "-c:a",
                             "aac",
                             "-ac",
                             "2",
                             "-ar",
                             "48000"};
  EXPECT_TRUE(std::search(cmd->args.begin(), cmd->args.end(), expected_middle.begin(), expected_middle.end()) !=
              cmd->args.end());
}

// What every browser plays: only a source that needs a conversion gets one,
// and an ordinary source's command is exactly the plain strict one.
TEST(BuildCommand, StrictConvertsOnlyWhatTheSourceNeeds) {
  struct Case {
    const char* name;
    VideoFacts facts;
    std::string filters;  // empty: no -vf at all
  };
  const VideoFacts plain = ordinary(25);
  // Copies the ordinary source and applies one change, so that each row differs from the baseline
  // only in what it names.
  const auto with = [&](auto change) {
    VideoFacts f = plain;
    change(f);
    return f;
  };
  // The HDR chain: to linear light in floating point, to bt709 primaries, the tone curve itself,
  // then back to bt709 transfer and limited range. The curve works on linear values, so the steps
  // cannot change places.
  const std::string tone_map =
      "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
      "zscale=t=bt709:m=bt709:r=tv";
  // When several filters are needed they come in a fixed order: deinterlace, scale, then pixel
  // format. Scaling first would blend lines of two different fields. The scale rounds down to even
  // sizes, so 721 becomes trunc(721/2)*2 = 720 and 719 becomes 718.
  const Case cases[] = {
      {"baseline", plain, ""},
      {"full range 4:2:0", with([](VideoFacts& f) { f.pix_fmt = "yuvj420p"; }), ""},
      {"unknown field order", with([](VideoFacts& f) { f.field_order = "unknown"; }), ""},
      {"odd size", with([](VideoFacts& f) { f.width = 1279, f.height = 719; }), "scale=trunc(iw/2)*2:trunc(ih/2)*2"},
      {"odd height only", with([](VideoFacts& f) { f.height = 719; }), "scale=trunc(iw/2)*2:trunc(ih/2)*2"},
      {"High 10", with([](VideoFacts& f) { f.pix_fmt = "yuv420p10le"; }), "format=yuv420p"},
      {"ProRes 4:2:2", with([](VideoFacts& f) { f.pix_fmt = "yuv422p10le"; }), "format=yuv420p"},
      {"4:4:4", with([](VideoFacts& f) { f.pix_fmt = "yuv444p"; }), "format=yuv420p"},
      {"1080i top first", with([](VideoFacts& f) { f.field_order = "tt"; }), "bwdif=mode=send_frame:deint=interlaced"},
      {"bottom first", with([](VideoFacts& f) { f.field_order = "bb"; }), "bwdif=mode=send_frame:deint=interlaced"},
      {"HLG, tagged", with([](VideoFacts& f) {
         // With primaries, matrix and range all tagged, the chain can start at once. The PQ row
         // below lacks these tags, so setparams has to supply them before zscale converts from
         // them.
         f.pix_fmt = "yuv420p10le", f.color_transfer = "arib-std-b67", f.color_primaries = "bt2020",
         f.color_space = "bt2020nc", f.color_range = "tv";
       }),
       tone_map + ",format=yuv420p"},
      {"PQ, untagged", with([](VideoFacts& f) { f.pix_fmt = "yuv420p10le", f.color_transfer = "smpte2084"; }),
       "setparams=color_primaries=bt2020:colorspace=bt2020nc:range=tv," + tone_map + ",format=yuv420p"},
      {"interlaced, odd, 4:2:2",
       with([](VideoFacts& f) { f.field_order = "tb", f.width = 721, f.pix_fmt = "yuv422p"; }),
       "bwdif=mode=send_frame:deint=interlaced,scale=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p"},
      {"nothing known", VideoFacts{}, "scale=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p"},
  };
  const auto plain_cmd = build_command({TASK, {.seconds = 10, .ext = "ts", .strict = true, .make_m3u8 = true}},
                                       "ffmpeg", "ffprobe", fixed_rate(25));
  ASSERT_TRUE(plain_cmd.ok());
  for (const Case& c : cases) {
    const auto cmd = build_command({TASK, {.seconds = 10, .ext = "ts", .strict = true, .make_m3u8 = true}}, "ffmpeg",
                                   "ffprobe", [&](const auto&, const auto&) { return c.facts; });
    ASSERT_TRUE(cmd.ok());
    const std::string& expected = c.filters;
    const auto vf = std::find(cmd->args.begin(), cmd->args.end(), "-vf");
    // No filter means no message about a conversion either, and for a known source the command
    // must equal the baseline argument by argument.
    if (expected.empty()) {
      EXPECT_EQ(vf, cmd->args.end()) << c.name;
      EXPECT_TRUE(cmd->conversions.empty()) << c.name;
      if (c.facts.known) {
        EXPECT_EQ(cmd->args, plain_cmd->args) << c.name;
      }
      continue;
    }
    ASSERT_NE(vf, cmd->args.end()) << c.name;
    EXPECT_EQ(*(vf + 1), expected) << c.name;
    // What follows the filters depends on the rate: a known source has one and gets -fps_mode,
    // while empty facts have none and go straight on to the encoder.
    EXPECT_EQ(*(vf + 2), c.facts.known ? "-fps_mode" : "-c:v") << c.name;
    EXPECT_FALSE(cmd->conversions.empty()) << c.name;
  }
  // Copy mode never probes or converts.
  const auto copy = build_command({TASK, {.seconds = 10, .ext = "ts", .make_m3u8 = true}}, "ffmpeg", "ffprobe",
                                  [](const auto&, const auto&) -> VideoFacts { throw std::logic_error("probed"); });
  // The probe passed here throws, so a single call of it would fail the test.
  ASSERT_TRUE(copy.ok());
  EXPECT_FALSE(contains(copy->args, "-vf"));
}

// A rate of 0 gives no frame count to write, so -g and -keyint_min are dropped. Cutting still
// works, because the forced key frames are given in seconds and not in frames.
TEST(BuildCommand, StrictWithoutRateLeavesOutTheInterval) {
  const auto cmd = build_command({TASK, {.seconds = 10, .ext = "ts", .strict = true}}, "ffmpeg", "", fixed_rate(0));
  ASSERT_TRUE(cmd.ok());
  EXPECT_FALSE(contains(cmd->args, "-g"));
  EXPECT_FALSE(contains(cmd->args, "-keyint_min"));
  EXPECT_TRUE(contains(cmd->args, "-force_key_frames"));
  EXPECT_TRUE(contains(cmd->args, "libx264"));
}

// The data matches its name: without a playlist the segment muxer writes
// the container the extension names, MPEG-TS for any other; copied video
// in MP4 carries HEVC as hvc1, the only tag Apple's players take.
TEST(BuildCommand, SegmentsAreWhatTheExtensionNames) {
  // For a run without a playlist, format is compared as the exact tail of the command. With one,
  // only its being empty or not counts. The foreign flag belongs to is_foreign_extension, not to
  // the command.
  struct Case {
    const char* ext;
    bool make_m3u8;
    bool strict;
    Args format;  // what follows -reset_timestamps 1; with a playlist, fMP4's switch or none
    bool hvc1;
    bool foreign;
  };
  const Args mp4{"-segment_format", "mp4", "-segment_format_options", "movflags=+faststart"};
  const Args mkv{"-segment_format", "matroska"};
  const Args ts{"-segment_format", "mpegts"};
  const Args fmp4{"-hls_segment_type", "fmp4"};
  // Extensions are matched without regard to case, as M4V and MTS show. An mp3 row still gets
  // MPEG-TS but counts as foreign; mkv is at home in the segment muxer and foreign only with a
  // playlist. Strict rows carry no hvc1, since their video is encoded anew as H.264.
  const Case cases[] = {
      {"mp4", false, false, mp4, true, false}, {"M4V", false, false, mp4, true, false},
      {"mov", false, true, mp4, false, false}, {"mkv", false, false, mkv, false, false},
      {"ts", false, false, ts, false, false},  {"m2ts", false, false, ts, false, false},
      {"MTS", false, false, ts, false, false}, {"mp3", false, false, ts, false, true},
      {"mp4", true, false, fmp4, true, false}, {"m4s", true, true, fmp4, false, false},
      {"mkv", true, false, {}, false, true},   {"ts", true, false, {}, false, false},
      {"M4V", true, false, fmp4, true, false}, {"mov", true, true, fmp4, false, false},
  };
  for (const Case& c : cases) {
    const RunSettings settings{.seconds = 2.5, .ext = c.ext, .strict = c.strict, .make_m3u8 = c.make_m3u8};
    const auto cmd = build_command({TASK, settings}, "ffmpeg", "", fixed_rate(0));
    ASSERT_TRUE(cmd.ok());
    const std::string name = std::string(c.ext) + (c.make_m3u8 ? ", playlist" : "") + (c.strict ? ", strict" : "");
    if (!c.make_m3u8) {
      Args tail{"-f", "segment", "-segment_time", "2.5", "-reset_timestamps", "1"};
      tail.insert(tail.end(), c.format.begin(), c.format.end());
      // The extension keeps the spelling it was given, so M4V stays in capitals in the file name.
      tail.push_back("/v/out_slices/a_%05d." + std::string(c.ext));
      // Compared from the back: these must be the last arguments, with nothing between or after
      // them.
      EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), cmd->args.rbegin())) << name;
      EXPECT_TRUE(cmd->playlist_path.empty());
    } else {
      const bool fragmented =
          std::search(cmd->args.begin(), cmd->args.end(), fmp4.begin(), fmp4.end()) != cmd->args.end();
      EXPECT_EQ(fragmented, !c.format.empty()) << name;
    }
    const auto tag = std::find(cmd->args.begin(), cmd->args.end(), "-tag:v");
    // The option and its value have to stand side by side, and the bounds check comes before the
    // value is read.
    EXPECT_EQ(tag != cmd->args.end() && tag + 1 != cmd->args.end() && tag[1] == "hvc1", c.hvc1) << name;
    EXPECT_EQ(is_foreign_extension(settings), c.foreign) << name;
  }
}

// Strict slicing writes a rate no part of the source runs faster than, and
// cuts its key frames by it; the header says why.
TEST(BuildCommand, StrictRateKeepsTheFastestPart) {
  // Like a file joined from parts of different speed: it states 10 frames a second, but its
  // fastest part reaches 30.
  const auto joined = [](const std::filesystem::path&, const std::filesystem::path&) {
    VideoFacts facts = ordinary(10);
    facts.peak_fps = 30;
    return facts;
  };
  const auto cmd = build_command({TASK, {.seconds = 4, .ext = "ts", .strict = true, .make_m3u8 = true}}, "ffmpeg",
                                 "ffprobe", joined);
  ASSERT_TRUE(cmd.ok());
  const Args rate{"-fps_mode", "cfr", "-r", "30.0"};
  EXPECT_NE(std::search(cmd->args.begin(), cmd->args.end(), rate.begin(), rate.end()), cmd->args.end());
  // The interval follows the written rate, 30 × 4 seconds = 120. Taken from the stated 10 it would
  // be 40, and key frames would come three times as often as the cuts need.
  const Args gop{"-g", "120", "-keyint_min", "120"};
  EXPECT_NE(std::search(cmd->args.begin(), cmd->args.end(), gop.begin(), gop.end()), cmd->args.end());
  EXPECT_EQ(cmd->conversions, Args{"按恒定 30 帧/秒输出（源文件最快处达到 30 帧/秒，标明的却是 10 帧/秒）"});
  // A source as fast everywhere as it says keeps its rate, which ffmpeg
  // would otherwise guess from the first frames; without one, ffmpeg picks.
  const auto steady = [](const std::filesystem::path&, const std::filesystem::path&) {
    VideoFacts facts = ordinary(25);
    facts.peak_fps = 25;
    return facts;
  };
  const auto plain = build_command({TASK, {.seconds = 4, .ext = "ts", .strict = true}}, "ffmpeg", "ffprobe", steady);
  const Args stated{"-fps_mode", "cfr", "-r", "25.0"};
  EXPECT_NE(std::search(plain->args.begin(), plain->args.end(), stated.begin(), stated.end()), plain->args.end());
  // Writing out the source's own rate changes nothing for the viewer, so it is not reported as a
  // conversion.
  EXPECT_EQ(plain->conversions, Args{});
  const auto unknown = build_command({TASK, {.seconds = 4, .ext = "ts", .strict = true}}, "ffmpeg", "", fixed_rate(0));
  EXPECT_FALSE(contains(unknown->args, "-r"));
}

// Tracks that end apart end together where a web player would stop at the
// earlier end: strict pads the shorter one, fMP4's copy the sound.
TEST(BuildCommand, TracksEndTogether) {
  // Makes a source with one video and one AAC track of the given lengths in seconds. It reaches
  // build_command as its last argument, separately from the probe, which knows nothing of track
  // lengths.
  const auto facts = [](double video, double audio) {
    SourceFacts source;
    source.known = true;
    SourceStream v;
    v.index = 0;
    v.kind = "video";
    v.duration = video;
    SourceStream a;
    a.index = 1;
    a.kind = "audio";
    a.codec = "aac";
    a.duration = audio;
    source.streams = {v, a};
    return source;
  };
  struct Case {
    double video, audio;
    const char* ext;
    bool strict;
    Args expected;  // found in the command
    std::optional<double> silence;
  };
  // With 12 seconds of video and 9 of sound, a copy into fMP4 encodes the sound so that it can be
  // padded, and reports 12 - 9 = 3 seconds of silence; strict pads as well but reports none. With
  // 12.5 seconds of sound, strict holds the last picture for 0.5 seconds, while a copy leaves both
  // tracks as they are.
  const Case cases[] = {
      {12, 9, "mp4", false, {"-c:v", "copy", "-tag:v", "hvc1", "-c:a", "aac", "-af", "apad", "-shortest"}, 3},
      {12, 9, "ts", false, {"-c:a", "copy"}, std::nullopt},
      {12, 9, "mp4", true, {"-ar", "48000", "-af", "aresample=async=1,apad", "-shortest"}, std::nullopt},
      {12, 12.5, "ts", true, {"-vf", "tpad=stop_mode=clone:stop_duration=0.5"}, std::nullopt},
      {12, 12.5, "mp4", false, {"-bsf:a", "aac_adtstoasc"}, std::nullopt},
      {12, 12.05, "mp4", false, {"-c:a", "copy"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const RunSettings settings{.seconds = 4, .ext = c.ext, .strict = c.strict, .make_m3u8 = true};
    const auto cmd = build_command({TASK, settings}, "ffmpeg", "", fixed_rate(25), facts(c.video, c.audio));
    ASSERT_TRUE(cmd.ok());
    const std::string name = std::to_string(c.video) + "/" + std::to_string(c.audio) + " " + c.ext;
    EXPECT_NE(std::search(cmd->args.begin(), cmd->args.end(), c.expected.begin(), c.expected.end()), cmd->args.end())
        << name << ": " << format_command(cmd->args);
    EXPECT_EQ(cmd->silence_added, c.silence) << name;
    // apad alone never ends, so -shortest has to stop it at the end of the video. Where the sound
    // is as long or longer, the same option would cut the sound off, so it must be absent.
    if (c.video - c.audio < 0.1) {
      EXPECT_FALSE(contains(cmd->args, "-shortest")) << name;
    }
  }
}

// AAC copied into MP4 loses MPEG-TS's per-frame headers; no other codec goes
// through the filter, which refuses them.
TEST(BuildCommand, CopiedAacIsRewrappedForMp4) {
  struct Case {
    const char* audio;
    const char* ext;
    bool make_m3u8;
    bool strict;
    bool filtered;
  };
  // The filter belongs to copied AAC going into mp4 or mov, with or without a playlist. Strict
  // encodes the sound, ts keeps the headers and mkv does not use the filter.
  const Case cases[] = {
      {"aac", "mp4", true, false, true},   {"aac", "mov", false, false, true}, {"aac", "ts", true, false, false},
      {"aac", "mkv", false, false, false}, {"aac", "mp4", true, true, false},  {"mp3", "mp4", true, false, false},
      {"", "mp4", true, false, false},
  };
  for (const Case& c : cases) {
    SourceFacts source;
    source.known = true;
    // The streams are listed out of order on purpose: ac3 with index 2 comes before the tested
    // track with index 1. The first audio track is the one with the lowest index, so choosing by
    // list position would pick ac3 and miss the AAC.
    for (const auto& [index, kind, codec] :
         {std::tuple{0, "video", "h264"}, {2, "audio", "ac3"}, {1, "audio", c.audio}}) {
      // An empty codec stands for no such track, which leaves ac3 as the only sound, and that must
      // not be filtered.
      if (*codec == '\0') continue;
      SourceStream stream;
      stream.index = index;
      stream.kind = kind;
      stream.codec = codec;
      source.streams.push_back(stream);
    }
    const RunSettings settings{.seconds = 4, .ext = c.ext, .strict = c.strict, .make_m3u8 = c.make_m3u8};
    const auto cmd = build_command({TASK, settings}, "ffmpeg", "", fixed_rate(25), source);
    ASSERT_TRUE(cmd.ok());
    const Args filter{"-bsf:a", "aac_adtstoasc"};
    const bool filtered =
        std::search(cmd->args.begin(), cmd->args.end(), filter.begin(), filter.end()) != cmd->args.end();
    EXPECT_EQ(filtered, c.filtered) << c.audio << " into " << c.ext << (c.strict ? ", strict" : "");
  }
}

TEST(BuildCommand, PercentSignsAreDoubledOnlyForTheSegmentMuxer) {
  // Percent signs in the folder, the prefix and the extension, so each part of the path is tested.
  const SliceTask task{"/v/100%.mp4", "/v/5%/out_slices", "100% x", "p.m3u8"};
  const auto segment = build_command({task, {.seconds = 10, .ext = "t%s"}}, "ffmpeg", "", fixed_rate(0));
  // The segment muxer reads the whole path as a pattern, so each literal percent sign is doubled
  // and only %05d stays a number.
  EXPECT_EQ(segment->args.back(), "/v/5%%/out_slices/100%% x_%05d.t%%s");
  EXPECT_FALSE(segment->names_relative_to_outdir);
  const auto hls = build_command({task, {.seconds = 10, .ext = "t%s", .make_m3u8 = true}}, "ffmpeg", "", fixed_rate(0));
  // The last two arguments are the segment pattern and the playlist. For HLS nothing is doubled;
  // the folder 5% is kept out of the pattern by naming files relative to it.
  EXPECT_EQ(hls->args[hls->args.size() - 2], "100% x_%05d.t%s");
  EXPECT_EQ(hls->args.back(), "p.m3u8");
  EXPECT_TRUE(hls->names_relative_to_outdir);
}

// The logged line does what it says wherever it is pasted: absolute names,
// or a change into the output folder where the names must be relative.
TEST(DisplayCommand, NamesWhereTheFilesGoOnEveryPlatform) {
  struct Case {
    const char* outdir;
    const char* prefix;
    const char* playlist;
    Platform platform;
    const char* shown;
  };
  // Spaces and non-ASCII letters only need quotes, so those rows keep absolute names. A percent
  // sign in the folder leads to relative names and a change of folder first, written on Windows
  // with /d so that the drive changes too. With relative names a leading dash would read as an
  // option, hence ./-a_%05d.ts and ./-y.m3u8.
  const Case cases[] = {
      {"/v/out_slices", "a", "playlist.m3u8", Platform::posix,
       "ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map '0:a:0?' -dn -sn -c:v copy -c:a copy -f hls -hls_time 10.0 "
       "-hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename /v/out_slices/a_%05d.ts "
       "/v/out_slices/playlist.m3u8"},
      {"/v/第 1 季/out_slices", "a", "playlist.m3u8", Platform::posix,
       "ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map '0:a:0?' -dn -sn -c:v copy -c:a copy -f hls -hls_time 10.0 "
       "-hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
       "'/v/第 1 季/out_slices/a_%05d.ts' '/v/第 1 季/out_slices/playlist.m3u8'"},
      {"/v/x%d y/out_slices", "-a", "-y.m3u8", Platform::posix,
       "cd '/v/x%d y/out_slices' && ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map '0:a:0?' -dn -sn -c:v copy -c:a copy "
       "-f hls -hls_time 10.0 -hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
       "./-a_%05d.ts ./-y.m3u8"},
      {"C:/v/第 1 季/out_slices", "a", "p.m3u8", Platform::windows,
       "ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map 0:a:0? -dn -sn -c:v copy -c:a copy -f hls -hls_time 10.0 "
       "-hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
       "\"C:/v/第 1 季/out_slices/a_%05d.ts\" \"C:/v/第 1 季/out_slices/p.m3u8\""},
      {"C:/v/100%d/out_slices", "a", "p.m3u8", Platform::windows,
       "cd /d \"C:/v/100%d/out_slices\" && ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map 0:a:0? -dn -sn -c:v copy -c:a copy "
       "-f hls -hls_time 10.0 -hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
       "a_%05d.ts p.m3u8"},
      // cmd would put the profile's folder in place of %USERPROFILE%.
      {"C:/v/%USERPROFILE%/out_slices", "a", "p.m3u8", Platform::windows,
       "cd /d \"C:/v/%\"U\"SERPROFILE%/out_slices\" && ffmpeg -y -loglevel level+verbose -i /v/a.mp4 -map 0:V:0 -map 0:a:0? -dn -sn "
       "-c:v copy -c:a copy -f hls -hls_time 10.0 -hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
       "a_%05d.ts p.m3u8"},
  };
  for (const Case& c : cases) {
    const SliceTask task{"/v/a.mp4", c.outdir, c.prefix, c.playlist};
    const auto cmd =
        build_command({task, {.seconds = 10, .ext = "ts", .make_m3u8 = true}}, "ffmpeg", "", fixed_rate(0));
    ASSERT_TRUE(cmd.ok());
    // The platform is passed in, so the Windows rows are checked on every host.
    EXPECT_EQ(display_command(*cmd, task, c.platform), c.shown) << c.outdir;
  }
}

TEST(BuildCommand, HlsPlaceholdersInNamesAreFound) {
  struct Case {
    const char* prefix;
    const char* ext;
    const char* playlist;
    const char* found;
  };
  // %d may carry a width, as in %03d, but %v may not, so a%5v is fine. In the last row the prefix
  // ends in a percent sign and the extension is d, yet _%05d. stands between them and they never
  // join.
  for (const Case& c :
       {Case{"a", "ts", "p.m3u8", ""}, Case{"100% x", "t%s", "p%.m3u8", ""}, Case{"a%d", "ts", "p.m3u8", "%d"},
        Case{"a%03d", "ts", "p.m3u8", "%03d"}, Case{"a", "t%v", "p.m3u8", "%v"}, Case{"a", "ts", "p%v.m3u8", "%v"},
        Case{"a%5v", "ts", "p.m3u8", ""}, Case{"50%", "d", "p.m3u8", ""}}) {
    // The folder holds %d in every row, including those that expect nothing: only the prefix,
    // extension and playlist name are searched.
    const auto found = hls_placeholder({"/v/a.mp4", "/v/%d/out_slices", c.prefix, c.playlist}, c.ext);
    EXPECT_EQ(found.value_or(""), c.found) << c.prefix << " " << c.ext << " " << c.playlist;
  }
}

// A product halfway between two whole numbers goes to the even one: 25 × 2.5 = 62.5 gives 62, 25 ×
// 2.7 = 67.5 gives 68, and 25 × 0.1 = 2.5 gives 2. Others go to the nearest, so 299.7 gives 300. A
// result of 0 is no error.
TEST(KeyframeInterval, RoundsHalfToEven) {
  struct Case {
    double fps, seconds;
    long long gop;
  };
  for (const Case& c : {Case{25, 2.5, 62}, Case{25, 2.7, 68}, Case{25, 0.3, 8}, Case{25, 0.1, 2}, Case{30, 10, 300},
                        Case{25, 0.02, 0}, Case{0, 10, 0}, Case{0.0000001, 10, 0}, Case{29.97002997002997, 10, 300}})
    EXPECT_EQ(keyframe_interval(c.fps, c.seconds).value(), c.gop) << c.fps << " x " << c.seconds;
}

// The limit is 2147483647, which still passes at 1 frame a second, while 1000 × 3000000 =
// 3000000000 does not. In build_command the failure ends the whole command; the interval is not
// quietly left out as it is for a rate of 0.
TEST(KeyframeInterval, OutOfRangeIsAnErrorThatEndsTheCommand) {
  EXPECT_FALSE(keyframe_interval(25, std::numeric_limits<double>::infinity()).ok());
  EXPECT_FALSE(keyframe_interval(25, 1e300 * 10).ok());
  EXPECT_FALSE(keyframe_interval(1000, 3e6).ok());
  EXPECT_TRUE(keyframe_interval(1, 2147483647).ok());
  EXPECT_FALSE(build_command({TASK, {.seconds = 1e308, .ext = "ts", .strict = true, .make_m3u8 = true}}, "ffmpeg", "p",
                             fixed_rate(25))
                   .ok());
}

// One decode mapped to every rung, each scaled and rated on its own, key
// frames forced at the same times in all, and the muxer's files named by
// rung; a portrait phone's picture is turned before the rungs are chosen.
TEST(BuildCommand, OneRunMakesEveryRungOfTheLadder) {
  // The sides count the shorter edge of the picture: 1920×1080 gives 1280×720 and 640×360.
  const RunSettings settings{.seconds = 4,
                             .ext = "mp4",
                             .strict = true,
                             .make_m3u8 = true,
                             .ladder = {LadderRequest::Kind::sides, {720, 360}}};
  const auto cmd = build_command({TASK, settings}, "ffmpeg", "ffprobe", fixed_rate(60));
  ASSERT_TRUE(cmd.ok());
  EXPECT_EQ(cmd->rungs.size(), 2u);
  const std::string line = format_command(cmd->args, Platform::posix);
  // The smaller rung drops from 60 to 30 frames a second, so its interval is 30 × 4 = 120 against
  // 60 × 4 = 240; both still mean a key frame every 4 seconds, which lets a player switch at any
  // cut. In both rungs the peak rate is a tenth above the target, 3000k to 3300k, and the buffer
  // is twice the target.
  for (const char* part :
       {" -map 0:V:0 -map 0:V:0 -map 0:a:0 -map 0:a:0 -dn -sn -filter:v:0 scale=1280:720 -r:v:0 60.0 -b:v:0 3000k "
        "-maxrate:v:0 3300k -bufsize:v:0 6000k -g:v:0 240 -keyint_min:v:0 240 -filter:v:1 scale=640:360 -r:v:1 30.0 "
        "-b:v:1 365k -maxrate:v:1 402k -bufsize:v:1 730k -g:v:1 120 -keyint_min:v:1 120 -fps_mode cfr -c:v libx264 "
        "-preset veryfast -sc_threshold 0 -force_key_frames 'expr:gte(t,n_forced*4.0)'",
        " -hls_fmp4_init_filename a_%v_init.mp4 ",
        " -var_stream_map 'v:0,a:0,name:720p v:1,a:1,name:360p' -hls_segment_filename /v/out_slices/a_%v_%05d.mp4 "
        "/v/out_slices/playlist_%v.m3u8"})
    EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
  // This is the master playlist, without a rung's name; the pattern with %v above is for the
  // playlists of the single rungs.
  EXPECT_EQ(cmd->playlist_path, std::filesystem::path("/v/out_slices/playlist.m3u8"));

  const VideoProbe phone = [](const std::filesystem::path&, const std::filesystem::path&) {
    VideoFacts f = ordinary(30);
    // Turned by 90 degrees, the stored 1920×1080 is shown as 1080×1920. The side 720 then becomes
    // the width, and the height is 720 × 1920 / 1080 = 1280.
    f.rotation = -90;
    return f;
  };
  const auto portrait = build_command({TASK, settings}, "ffmpeg", "ffprobe", phone);
  ASSERT_TRUE(portrait.ok());
  EXPECT_EQ(portrait->rungs.front().width, 720);
  EXPECT_EQ(portrait->rungs.front().height, 1280);
  // One rung fits, or the picture is not known: the task is refused.
  const RunSettings one{.seconds = 4,
                        .ext = "mp4",
                        .strict = true,
                        .make_m3u8 = true,
                        .ladder = {LadderRequest::Kind::sides, {360, 2000}}};
  const auto single = build_command({TASK, one}, "ffmpeg", "ffprobe", fixed_rate(30));
  // A refusal is not a failure of build_command: the result is ok and carries the message for the
  // user. Callers have to look at refusal as well as ok(). Here 2000 exceeds the source's 1080 and
  // is dropped, which leaves a single rung.
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single->refusal.value_or(""),
            "源视频画面为 1920×1080，只有 360p 一档不超过它，多码率至少需要两档（不会放大画面）："
            "请换用更小的档位，或关闭“多码率（自适应）”。");
  const auto unknown =
      build_command({TASK, settings}, "ffmpeg", "",
                    [](const std::filesystem::path&, const std::filesystem::path&) { return VideoFacts{}; });
  ASSERT_TRUE(unknown.ok());
  EXPECT_TRUE(unknown->refusal);
}
