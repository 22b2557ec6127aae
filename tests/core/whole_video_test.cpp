// What 完成 promises, with real ffmpeg on generated clips like the ones
// people have: the segments cover the whole source, the playlist's durations
// are the segments' own, and the files are what their names say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/command_line.hpp"
#include "batch/batch_runner.hpp"
#include "batch/playlist_rules.hpp"
#include "gui/clips.hpp"
#include "support/queued_lines.hpp"
#include "support/recorded_end.hpp"

using namespace quillmar;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// What a command prints on its standard output.
std::string output_of(const std::vector<std::string>& args) {
  FILE* pipe = popen((format_command(args) + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string probe(const fs::path& media, const std::string& entries, const std::string& select = "") {
  std::vector<std::string> args{FFPROBE_PROGRAM, "-v", "error"};
  if (!select.empty()) args.insert(args.end(), {"-select_streams", select});
  args.insert(args.end(), {"-show_entries", entries, "-of", "csv=p=0", media.string()});
  return output_of(args);
}

// Video packets read to the end by ffmpeg's own demuxers (a playlist through
// its HLS demuxer, from disk).
long video_packets(const fs::path& media) {
  const std::string count = output_of({FFPROBE_PROGRAM, "-v", "error", "-count_packets", "-select_streams", "v:0",
                                       "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", media.string()});
  return count.empty() ? -1 : std::stol(count);
}

std::vector<double> listed_durations(const fs::path& playlist) {
  std::ifstream in(playlist);
  std::vector<double> durations;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("#EXTINF:")) durations.push_back(std::stod(line.substr(8)));
  return durations;
}

// Apple's rules that a playlist's text shows; every playlist the program
// writes keeps them.
std::vector<std::string> rule_findings(const fs::path& playlist) {
  std::ifstream in(playlist, std::ios::binary);
  return check_playlist_rules(std::string(std::istreambuf_iterator<char>(in), {}));
}

bool claims_independence(const fs::path& playlist) {
  std::ifstream in(playlist);
  for (std::string line; std::getline(in, line);)
    if (line == "#EXT-X-INDEPENDENT-SEGMENTS") return true;
  return false;
}

// hls.js in Chromium plays the playlist to its end, never stalling for data
// that is not there.
::testing::AssertionResult plays_through_in_hls_js(const fs::path& playlist) {
  const std::string said =
      output_of({NODE_PROGRAM, PLAYER_SCRIPT, playlist.parent_path().string(), playlist.filename().string()});
  if (said.find("\"ended\":true,\"error\":null") != std::string::npos &&
      said.find("bufferStalledError") == std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "hls.js said: " << said;
}

bool has_line_starting(const Lines& log, const std::string& start) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(start); });
}

std::string tail(const Lines& log) {
  std::string text;
  for (std::size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) text += log[i] + "\n";
  return text;
}

struct Sliced {
  bool ok = false;
  Lines log;
  fs::path outdir;
};

// Slices one input as the window's Start does, with real ffmpeg and ffprobe
// (or a wrapper around ffmpeg).
Sliced slice(const fs::path& input, const RunSettings& settings, const fs::path& ffmpeg = FFMPEG_PROGRAM) {
  SharedState state;
  Sliced run;
  RecordedEnd ended;
  Payload payload;
  payload.ffmpeg = ffmpeg;
  payload.settings = settings;
  run.outdir = input.parent_path() / "out_slices";
  payload.tasks.push_back({input, run.outdir, input.stem().string(), "playlist.m3u8"});
  state.progress.begin(payload.tasks);
  run_batch(state, payload, ended, BatchTools::real());
  run.ok = ended.ok;
  run.log = take_all(state.log_queue);
  return run;
}

// A folder of its own for each clip, so that runs never share out_slices.
struct Library {
  Clips clips;
  int folders = 0;

  std::string next_folder() {
    std::string folder = "clip";
    folder += std::to_string(++folders);  // appended: GCC 12 misreads "c" + a temporary (-Wrestrict)
    fs::create_directories(clips.root / folder);
    return folder;
  }

  fs::path make(const std::string& name, const std::string& source, const std::string& codecs) {
    return clips.make(next_folder() + "/" + name, source, codecs);
  }

  // The first `keep` of a file's bytes, in a folder of its own: a download
  // or recording that stopped there.
  fs::path cut(const fs::path& whole, double keep) {
    fs::path out = clips.root / next_folder() / whole.filename();
    std::ifstream in(whole, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
  }
};

const std::string PICTURE = "-f lavfi -i testsrc2=size=320x240:rate=30:duration=12 ";
const std::string TONE = "-f lavfi -i sine=frequency=440:duration=";
const std::string H264 = "-c:v libx264 -preset ultrafast -g 30 -c:a aac ";

}  // namespace

// ffmpeg reads a cut-off file as far as it goes and often exits 0; the job
// fails unless its segments cover the source. Ordinary clips whose audio
// ends a few hundred milliseconds before or after the video pass.
TEST(WholeVideo, OutputCoversTheSourceOrTheJobFails) {
  Library library;
  const fs::path faststart = library.make("web.mp4", PICTURE + TONE + "12", H264 + "-movflags +faststart");
  const fs::path moov_last = library.make("camera.mp4", PICTURE + TONE + "12", H264);
  const fs::path recording = library.make("rec.ts", PICTURE + TONE + "12", H264);
  struct Case {
    fs::path input;
    bool whole;
  };
  const Case cases[] = {
      {library.cut(faststart, 1.0 / 3), false},
      {library.cut(moov_last, 0.5), false},
      // A cut recording says its own shorter duration: it is whole as far as
      // anything can tell.
      {library.cut(recording, 0.5003), true},
      {library.make("short_audio.mp4", PICTURE + TONE + "11.7", H264), true},
      {library.make("long_audio.mp4", PICTURE + TONE + "12.3", H264), true},
      {faststart, true},
  };
  for (const Case& c : cases) {
    for (const bool strict : {false, true}) {
      for (const bool playlist : {true, false}) {
        const std::string name = c.input.filename().string() + (strict ? ", strict" : ", copy") +
                                 (playlist ? ", playlist" : ", segments") + (c.whole ? "" : ", cut");
        fs::remove_all(c.input.parent_path() / "out_slices");
        const Sliced run = slice(c.input, {.seconds = 4, .ext = "ts", .strict = strict, .make_m3u8 = playlist});
        EXPECT_EQ(run.ok, c.whole) << name << "\n" << tail(run.log);
        if (c.whole) continue;
        // A cut file fails, by ffmpeg's exit code or by what it covers; a
        // playlist that would pass for the whole video does not stay.
        EXPECT_FALSE(fs::exists(run.outdir / "playlist.m3u8")) << name;
        if (!has_line_starting(run.log, "失败：ffmpeg 退出码")) {
          EXPECT_TRUE(has_line_starting(run.log, "原因：源文件不完整（下载或录制可能中断）：只切出 ")) << name << "\n"
                                                                                                       << tail(run.log);
        }
      }
    }
  }
}

// Every video frame's presentation time, in order; a playlist's through
// ffmpeg's HLS demuxer.
std::vector<double> frame_times(const fs::path& media) {
  std::vector<double> times;
  std::istringstream lines(output_of({FFPROBE_PROGRAM, "-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "packet=pts_time", "-of", "csv=p=0", media.string()}));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() != ',') times.push_back(std::stod(line));
  std::sort(times.begin(), times.end());
  return times;
}

// From the first packet's time to where the last packet of any stream ends.
double content_length(const fs::path& media) {
  std::istringstream lines(output_of({FFPROBE_PROGRAM, "-v", "error", "-show_entries", "packet=pts_time,duration_time",
                                      "-of", "csv=p=0", media.string()}));
  double first = 1e18, last = -1e18;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t comma = line.find(',');
    if (line.empty() || comma == std::string::npos || comma == 0) continue;
    const double pts = std::stod(line.substr(0, comma));
    const std::string duration = line.substr(comma + 1);
    first = std::min(first, pts);
    last = std::max(last, pts + (duration.empty() || duration[0] == 'N' ? 0 : std::stod(duration)));
  }
  return last - first;
}

// The first frame whose time, after the first frame's offset, is more than a
// millisecond from the source's; empty when all keep their time.
std::string first_moved_frame(const std::vector<double>& source, const std::vector<double>& sliced) {
  if (source.size() != sliced.size() || source.empty())
    return std::to_string(sliced.size()) + " frames for " + std::to_string(source.size());
  const double offset = sliced.front() - source.front();
  for (std::size_t i = 0; i < source.size(); ++i)
    if (std::abs(sliced[i] - source[i] - offset) > 0.001)
      return "the frame at " + std::to_string(source[i]) + " s is at " + std::to_string(sliced[i] - offset) + " s";
  return {};
}

// Copied, every frame keeps its time in MPEG-TS and in fMP4: after a pause
// in a screen recording, in bursts, behind B-frames, at HEVC's and MPEG-2's
// open GOPs. Where ffmpeg's fMP4 writer would move frames (a fragment's last
// frame lasting only its packet's duration: a phone's dropped frames at a
// cut, one-frame fragments), or the picture pauses where a browser's buffer
// would hold nothing, the source is cut into MPEG-TS instead, and the log
// and the box say so.
TEST(WholeVideo, CopiedFramesKeepTheirTimes) {
  Library library;
  const std::string small = "-f lavfi -i testsrc2=s=320x240:r=30:d=";
  const std::string vfr =
      "-fps_mode vfr -c:v libx264 -preset veryfast -force_key_frames 'expr:gte(t,n_forced*2)' "
      "-x264-params scenecut=0 -c:a aac -shortest";
  const std::string pauses = "select='lt(t,3)+between(t,5,5.02)+between(t,7,7.2)+gte(t,9.5)',setpts=PTS";
  const fs::path screen = library.make("screen.mp4", small + "12 " + TONE + "12", "-vf \"" + pauses + "\" " + vfr);
  const fs::path bursts =
      library.make("bursts.mp4", small + "30 " + TONE + "30", "-vf \"select='lt(mod(t,6),1)',setpts=PTS\" " + vfr);
  const fs::path phone = library.make("phone.mp4", small + "12 " + TONE + "12",
                                      "-vf \"select='gt(random(0),0.15)',setpts=PTS\" -fps_mode vfr -c:v libx264 "
                                      "-preset veryfast -g 60 -c:a aac");
  const fs::path hevc = library.make("hevc.mp4", small + "12 " + TONE + "12",
                                     "-c:v libx265 -x265-params log-level=error:keyint=60 -c:a aac");
  const fs::path mpeg2 = library.make("mpeg2.ts", small + "12 " + TONE + "12", "-c:v mpeg2video -g 25 -bf 2 -c:a mp2");
  for (const fs::path& input : {screen, bursts, phone, hevc, mpeg2}) {
    ASSERT_FALSE(input.empty());
    const std::vector<double> source = frame_times(input);
    for (const std::string ext : {"ts", "mp4"}) {
      for (const double seconds : {4.0, 2.0}) {
        const std::string name = input.filename().string() + " into " + ext + " at " + std::to_string(seconds);
        fs::remove_all(input.parent_path() / "out_slices");
        const Sliced run = slice(input, {.seconds = seconds, .ext = ext, .make_m3u8 = true});
        ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
        const bool moves = has_line_starting(run.log, "警告：ffmpeg 把这个视频写成 fMP4 时移动了画面的时间（") ||
                           has_line_starting(run.log, "警告：这个视频的画面有停顿（最长 ");
        if (ext == "ts" || input != phone) {
          EXPECT_EQ(moves, ext == "mp4" && (input == screen || input == bursts)) << name;
        }
        if (input == screen && seconds == 4.0) {
          EXPECT_TRUE(plays_through_in_hls_js(run.outdir / "playlist.m3u8")) << name;
        }
        const std::string stem = input.stem().string();
        EXPECT_EQ(fs::exists(run.outdir / (stem + "_00000.ts")), ext == "ts" || moves) << name;
        EXPECT_EQ(fs::exists(run.outdir / (stem + "_00000.mp4")), ext == "mp4" && !moves) << name;
        EXPECT_EQ(first_moved_frame(source, frame_times(run.outdir / "playlist.m3u8")), "") << name;
        // Key frames close together leave no segment of a frame or two, and
        // the durations add up to what the segments hold, to a frame.
        const std::vector<double> listed = listed_durations(run.outdir / "playlist.m3u8");
        EXPECT_GE(*std::min_element(listed.begin(), listed.end()), seconds / 10) << name;
        double total = 0;
        for (const double d : listed) total += d;
        EXPECT_NEAR(total, content_length(run.outdir / "playlist.m3u8"), 1 / 30.0) << name;
      }
    }
  }
}

// A source of variable frame rate (a phone or screen recording), copied:
// ffmpeg's HLS muxer writes the last segment's duration far too short, and
// the playlist is corrected from the segments' own timestamps.
TEST(WholeVideo, PlaylistDurationsAreTheSegmentsOwn) {
  Library library;
  const fs::path input = library.make("screen.mp4", PICTURE + TONE + "12",
                                      "-vf \"select='if(lt(t,5),1,not(mod(n,4)))'\" -fps_mode vfr -c:v libx264 -g 60 "
                                      "-c:a aac");
  ASSERT_FALSE(input.empty());
  for (const std::string ext : {"ts", "mp4"}) {
    fs::remove_all(input.parent_path() / "out_slices");
    const Sliced run = slice(input, {.seconds = 4, .ext = ext, .make_m3u8 = true});
    ASSERT_TRUE(run.ok) << ext << "\n" << tail(run.log);
    EXPECT_TRUE(has_line_starting(run.log, "播放列表中 ")) << tail(run.log);
    const std::vector<double> listed = listed_durations(run.outdir / "playlist.m3u8");
    double total = 0;
    for (const double seconds : listed) total += seconds;
    EXPECT_NEAR(total, 12.0, 0.25) << ext;
    EXPECT_GT(listed.back(), 2.5) << ext;
    EXPECT_EQ(video_packets(run.outdir / "playlist.m3u8"), video_packets(input)) << ext;
    EXPECT_EQ(rule_findings(run.outdir / "playlist.m3u8"), Lines{}) << ext;
  }
}

// A source a hair longer than whole segments (12.033 s at 4 s) would end in
// a segment of one frame, on which players stall: it joins the one before,
// and every frame still plays, from disk and in hls.js.
TEST(WholeVideo, NoLoneFrameLastSegment) {
  Library library;
  const fs::path input =
      library.make("hair.mp4", "-f lavfi -i testsrc2=size=320x240:rate=30:duration=12.033 " + TONE + "12.033",
                   "-c:v libx264 -preset ultrafast -g 30 -c:a aac");
  ASSERT_FALSE(input.empty());
  for (const bool strict : {false, true}) {
    for (const std::string ext : {"ts", "mp4"}) {
      const std::string name = ext + (strict ? ", strict" : ", copy");
      fs::remove_all(input.parent_path() / "out_slices");
      const Sliced run = slice(input, {.seconds = 4, .ext = ext, .strict = strict, .make_m3u8 = true});
      ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
      // A frame and the sound that goes on past it, AAC's last frame.
      EXPECT_TRUE(has_line_starting(run.log, "最后一个切片只有 0.0")) << name << tail(run.log);
      const fs::path playlist = run.outdir / "playlist.m3u8";
      const std::vector<double> listed = listed_durations(playlist);
      ASSERT_EQ(listed.size(), 3u) << name;
      EXPECT_NEAR(listed.back(), 4.033, 0.03) << name;
      EXPECT_FALSE(fs::exists(run.outdir / ("hair_00003." + ext))) << name;
      EXPECT_EQ(video_packets(playlist), video_packets(input)) << name;
      EXPECT_EQ(rule_findings(playlist), Lines{}) << name;
      EXPECT_TRUE(claims_independence(playlist)) << name;
      EXPECT_TRUE(plays_through_in_hls_js(playlist)) << name;
    }
  }
}

// Strict slicing of a source joined from parts of 10, 30 and 10 frames a
// second keeps every frame of its 30 fps part: ffmpeg by itself takes the
// first part's rate and drops two frames in three.
TEST(WholeVideo, StrictKeepsTheFastestPart) {
  Library library;
  std::ofstream list(library.clips.root / "parts.txt");
  for (const std::string rate : {"10", "30", "10"}) {
    std::string source = "-f lavfi -i testsrc2=s=320x240:d=5:r=";
    source.append(rate).append(" ").append(TONE).append("5");
    std::string codecs = "-c:v libx264 -preset ultrafast -c:a aac -video_track_timescale 90000 -g ";
    codecs.append(rate);
    const fs::path made = library.make("part" + rate + ".mp4", source, codecs);
    ASSERT_FALSE(made.empty());
    list << "file " << quote_argument(made.string()) << "\n";
  }
  list.close();
  const fs::path input = library.make(
      "joined.mp4", "-f concat -safe 0 -i " + quote_argument((library.clips.root / "parts.txt").string()), "-c copy");
  ASSERT_FALSE(input.empty());
  const Sliced run = slice(input, {.seconds = 4, .ext = "ts", .strict = true, .make_m3u8 = true});
  ASSERT_TRUE(run.ok) << tail(run.log);
  const auto progress = std::find_if(run.log.rbegin(), run.log.rend(),
                                     [](const std::string& line) { return line.find("drop=") != std::string::npos; });
  ASSERT_NE(progress, run.log.rend());
  EXPECT_NE(progress->find("drop=0 "), std::string::npos) << *progress;
  EXPECT_NEAR(static_cast<double>(video_packets(run.outdir / "playlist.m3u8")), 15 * 30, 5);
}

// Sound that ends before the picture, after it, or starts before it, plays
// to the end in hls.js: fMP4 stops where one track runs out, so the shorter
// one is padded (copied fMP4: the sound, encoded again with silence).
TEST(WholeVideo, TracksThatEndApartPlayToTheEnd) {
  Library library;
  const fs::path short_sound = library.make("short_sound.mp4", PICTURE + TONE + "9", H264);
  const fs::path long_sound = library.make("long_sound.mp4", PICTURE + TONE + "12.5", H264);
  const fs::path early_sound = library.make("early_sound.ts", "-itsoffset 0.5 " + PICTURE + TONE + "12.5", H264);
  for (const fs::path& input : {short_sound, long_sound, early_sound}) {
    ASSERT_FALSE(input.empty());
    for (const bool strict : {false, true}) {
      for (const std::string ext : {"mp4", "ts"}) {
        const std::string name = input.filename().string() + " into " + ext + (strict ? ", strict" : ", copy");
        fs::remove_all(input.parent_path() / "out_slices");
        const Sliced run = slice(input, {.seconds = 4, .ext = ext, .strict = strict, .make_m3u8 = true});
        ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
        EXPECT_EQ(has_line_starting(run.log, "提示：声音比画面早 3 秒结束"),
                  !strict && ext == "mp4" && input == short_sound)
            << name;
        const fs::path playlist = run.outdir / "playlist.m3u8";
        if (!strict) {
          EXPECT_EQ(video_packets(playlist), video_packets(input)) << name;
        }
        EXPECT_TRUE(plays_through_in_hls_js(playlist)) << name;
      }
    }
  }
}

// A recording cut off mid-packet ends in a partial frame that browsers fail
// to decode: it is left out, the log says so, and the rest plays to the end.
TEST(WholeVideo, CutRecordingLeavesOutItsPartialFrame) {
  Library library;
  const fs::path whole = library.make("rec.ts", PICTURE + TONE + "12", H264);
  ASSERT_FALSE(whole.empty());
  const double packets = std::floor(static_cast<double>(fs::file_size(whole)) / 188);
  const fs::path cut = library.cut(whole, (std::floor(packets * 0.95) * 188 + 100) / (packets * 188));
  for (const bool strict : {false, true}) {
    for (const std::string ext : {"ts", "mp4"}) {
      const std::string name = ext + (strict ? ", strict" : ", copy");
      fs::remove_all(cut.parent_path() / "out_slices");
      const Sliced run = slice(cut, {.seconds = 4, .ext = ext, .strict = strict, .make_m3u8 = true});
      ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
      EXPECT_TRUE(has_line_starting(run.log, "提示：源文件是被截断的 MPEG-TS")) << name;
      EXPECT_TRUE(plays_through_in_hls_js(run.outdir / "playlist.m3u8")) << name;
    }
  }
  // A whole recording is read as it is.
  const Sliced run = slice(whole, {.seconds = 4, .ext = "ts", .make_m3u8 = true});
  ASSERT_TRUE(run.ok) << tail(run.log);
  EXPECT_FALSE(has_line_starting(run.log, "提示：源文件是被截断的 MPEG-TS"));
}

// ffmpeg's own playlists of every kind read by the rules: its media
// playlists keep them; its multivariant playlist lacks two of Apple's
// attributes in each variant.
TEST(WholeVideo, FfmpegsOwnPlaylistsByTheRules) {
  Library library;
  const fs::path input = library.make("clip.mp4", PICTURE + TONE + "12", H264);
  ASSERT_FALSE(input.empty());
  const fs::path dir = input.parent_path();
  const std::string hls = "-map 0 -c copy -f hls -hls_time 4 -hls_playlist_type vod ";
  struct Case {
    const char* name;
    std::string args;
    Lines findings;
  };
  const Case cases[] = {
      {"ts.m3u8", hls, {}},
      {"fmp4.m3u8", hls + "-hls_segment_type fmp4 -hls_fmp4_init_filename f_init.mp4", {}},
      {"single.m3u8", hls + "-hls_flags single_file", {}},
      {"master.m3u8",
       "-map 0:v -map 0:a -map 0:v -map 0:a -c:v libx264 -preset ultrafast -c:a aac -f hls -hls_time 4 "
       "-hls_playlist_type vod "
       "-master_pl_name master.m3u8 -var_stream_map 'v:0,a:0 v:1,a:1' -hls_segment_filename " +
           quote_argument((dir / "v%v_%03d.ts").string()),
       {"第 1 个变体缺少 AVERAGE-BANDWIDTH", "第 1 个变体缺少 FRAME-RATE", "第 2 个变体缺少 AVERAGE-BANDWIDTH",
        "第 2 个变体缺少 FRAME-RATE"}},
  };
  for (const Case& c : cases) {
    const std::string out = std::string(c.name) == "master.m3u8" ? "v%v.m3u8" : c.name;
    const std::string command = format_command({FFMPEG_PROGRAM, "-v", "error", "-y", "-i", input.string()}) + " " +
                                c.args + " " + quote_argument((dir / out).string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(rule_findings(dir / c.name), c.findings) << c.name;
  }
}

// Without a playlist the segments are the container their extension names,
// each a file a browser plays by itself; MPEG-TS for any other extension,
// which the task's header says.
TEST(WholeVideo, SegmentsAreWhatTheirExtensionSays) {
  Library library;
  const fs::path input = library.make("clip.mp4", PICTURE + TONE + "12", H264);
  ASSERT_FALSE(input.empty());
  struct Case {
    std::string ext;
    std::string format;
    bool browser;
  };
  // As ffprobe's CSV writes them, quoted where they hold a comma.
  const std::string MP4 = "\"mov,mp4,m4a,3gp,3g2,mj2\"";
  const Case cases[] = {
      {"mp4", MP4, true},      {"M4V", MP4, true},       {"mov", MP4, true},       {"mkv", "\"matroska,webm\"", true},
      {"ts", "mpegts", false}, {"mts", "mpegts", false}, {"mp3", "mpegts", false},
  };
  for (const bool strict : {false, true}) {
    std::vector<std::string> playable;
    for (const Case& c : cases) {
      const std::string name = c.ext + (strict ? ", strict" : ", copy");
      const Sliced run = slice(input, {.seconds = 4, .ext = c.ext, .strict = strict});
      ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
      EXPECT_EQ(has_line_starting(run.log, "警告：扩展名 mp3 不是视频格式，切片仍是 MPEG-TS 数据"), c.ext == "mp3");
      for (const std::string segment : {"clip_00000.", "clip_00002."}) {
        const fs::path file = run.outdir / (segment + c.ext);
        EXPECT_EQ(probe(file, "format=format_name"), c.format) << name;
        EXPECT_GT(video_packets(file), 100) << name;
        if (c.browser) {
          const fs::path kept = input.parent_path() / (std::string(strict ? "s_" : "c_") + segment + c.ext);
          fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
          playable.push_back(kept.filename().string());
        }
      }
    }
    std::vector<std::string> player{NODE_PROGRAM, PLAYER_SCRIPT, input.parent_path().string()};
    player.insert(player.end(), playable.begin(), playable.end());
    EXPECT_EQ(std::system((format_command(player) + " >/dev/null").c_str()), 0) << format_command(player);
  }
}

// HEVC from phones and libx265 is hev1, which Apple's players refuse in MP4:
// copied into MP4 or fMP4 segments it is tagged hvc1, and still plays to the
// end.
TEST(WholeVideo, CopiedHevcIsTaggedForApple) {
  Library library;
  const fs::path input =
      library.make("phone.mp4", PICTURE + TONE + "12", "-c:v libx265 -x265-params log-level=error:keyint=30 -c:a aac");
  ASSERT_FALSE(input.empty());
  ASSERT_EQ(probe(input, "stream=codec_tag_string", "v:0"), "hev1");
  for (const bool playlist : {true, false}) {
    fs::remove_all(input.parent_path() / "out_slices");
    const Sliced run = slice(input, {.seconds = 4, .ext = "mp4", .make_m3u8 = playlist});
    ASSERT_TRUE(run.ok) << tail(run.log);
    const fs::path first = run.outdir / (playlist ? "phone_init.mp4" : "phone_00000.mp4");
    if (playlist) {
      // HEVC's key frames may be CRA pictures: its copied segments are not
      // claimed to decode alone.
      EXPECT_FALSE(claims_independence(run.outdir / "playlist.m3u8"));
      EXPECT_EQ(rule_findings(run.outdir / "playlist.m3u8"), Lines{});
    }
    EXPECT_EQ(probe(first, "stream=codec_tag_string", "v:0"), "hvc1") << playlist;
    EXPECT_EQ(video_packets(playlist ? run.outdir / "playlist.m3u8" : first), playlist ? video_packets(input) : 120);
  }
}

// Copied into MP4 with a playlist, every MP4 extension gives fragmented MP4
// under #EXT-X-MAP, whatever the source's audio: AAC from MPEG-TS (TV
// recordings, downloads) is rewrapped, MP3 and AAC from MP4 pass as they are;
// a browser plays MP3 only from MPEG-TS segments, which the log says.
TEST(WholeVideo, CopiedIntoFmp4WhateverTheSource) {
  Library library;
  const fs::path tv = library.make("tv.ts", PICTURE + TONE + "12", H264);
  const fs::path mp3 = library.make("mp3.mkv", PICTURE + TONE + "12", "-c:v libx264 -preset ultrafast -g 30 -c:a mp3");
  const fs::path mp4 = library.make("clip.mp4", PICTURE + TONE + "12", H264);
  for (const fs::path& input : {tv, mp3, mp4}) {
    ASSERT_FALSE(input.empty());
    for (const std::string ext : {"mp4", "m4v", "MOV"}) {
      const std::string name = input.filename().string() + " as " + ext;
      fs::remove_all(input.parent_path() / "out_slices");
      const Sliced run = slice(input, {.seconds = 4, .ext = ext, .make_m3u8 = true});
      ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
      EXPECT_FALSE(has_line_starting(run.log, "警告：切片实际是 MPEG-TS 数据")) << name;
      // The sound ends with the picture: copied as it is.
      EXPECT_FALSE(has_line_starting(run.log, "提示：声音比画面早")) << name;
      EXPECT_EQ(has_line_starting(run.log, "警告：音频是 mp3，"), input == mp3) << name;
      const fs::path playlist = run.outdir / "playlist.m3u8";
      EXPECT_EQ(rule_findings(playlist), Lines{}) << name;
      const fs::path init = run.outdir / (input.stem().string() + "_init." + ext);
      EXPECT_EQ(probe(init, "format=format_name"), "\"mov,mp4,m4a,3gp,3g2,mj2\"") << name;
      // ffmpeg's HLS demuxer loads a segment only under an extension its
      // format lists, which for MP4 leaves out .m4v; browsers go by the data.
      if (ext == "m4v") {
        if (input != mp3) {
          EXPECT_TRUE(plays_through_in_hls_js(playlist)) << name;
        }
      } else {
        EXPECT_EQ(video_packets(playlist), video_packets(input)) << name;
      }
      const std::string codec = probe(input, "stream=codec_name", "a:0");
      EXPECT_EQ(probe(init, "stream=codec_name", "a:0"), codec.substr(0, codec.find('\n'))) << name;
    }
  }
}

// A job is judged by what the source's container states and what ffmpeg
// says it read: a cut download or a crashed recording fails however little
// is missing, and a whole source passes exactly, whatever its start time,
// however its tracks end, and whatever its name holds.
TEST(WholeVideo, JudgedByWhatTheSourceHolds) {
  Library library;
  const std::string small = "-f lavfi -i testsrc2=size=160x90:rate=10:duration=";
  const std::string sound = " -f lavfi -i sine=sample_rate=22050:duration=";
  const std::string codecs = "-c:v libx264 -preset ultrafast -g 20 -c:a aac -b:a 32k ";
  const fs::path download = library.make("download.mp4", small + "60" + sound + "60", codecs + "-movflags +faststart");
  const fs::path recorder =
      library.make("recorder.mp4", small + "60" + sound + "60", codecs + "-movflags frag_keyframe+empty_moov");
  const fs::path recording = library.make("rec.ts", small + "20" + sound + "20", codecs);
  // An older format: its header counts the frames, its index is at the end.
  const fs::path old = library.make("old.avi", small + "30" + sound + "30", "-c:v mpeg4 -c:a mp2");
  const fs::path copyts = library.make("copyts.mp4", "-copyts -i " + quote_argument(recording.string()), "-c copy");
  const fs::path subtitles = library.clips.root / "cue.srt";
  std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:20,000\nhello\n";
  // A name that ffmpeg echoes in its "Input #0 … from '…'" line.
  const fs::path echoed = library.clips.root / library.next_folder() / "a\n  Duration: 99:00:00.00, start: 0.mp4";
  fs::copy_file(download, echoed);
  struct Case {
    fs::path input;
    bool whole;
    std::string ext = "ts";
  };
  const Case cases[] = {
      {library.cut(download, 0.99), false},
      {library.cut(recorder, 0.6), false},
      {library.cut(old, 0.5), false},
      {library.make("late.mp4", small + "20" + sound + "20", codecs + "-output_ts_offset 7"), true},
      // Remuxed from 3.3 s: an edit list hides samples its tables count.
      {library.make("trimmed.mp4", "-ss 3.3 -i " + quote_argument(download.string()), "-c copy"), true},
      {copyts, true},
      {library.make("long_audio.mp4", small + "20" + sound + "25", codecs), true, "mp4"},
      {library.make("cue.mp4", small + "10 -i " + quote_argument(subtitles.string()), codecs + "-c:s mov_text"), true},
      {echoed, true},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.input.empty());
    for (const bool strict : {false, true}) {
      for (const bool playlist : {true, false}) {
        const std::string name =
            c.input.filename().string() + (strict ? ", strict" : ", copy") + (playlist ? ", playlist" : ", segments");
        fs::remove_all(c.input.parent_path() / "out_slices");
        const Sliced run = slice(c.input, {.seconds = 4, .ext = c.ext, .strict = strict, .make_m3u8 = playlist});
        EXPECT_EQ(run.ok, c.whole) << name << "\n" << tail(run.log);
        if (c.whole) continue;
        EXPECT_FALSE(fs::exists(run.outdir / "playlist.m3u8")) << name;
        if (!has_line_starting(run.log, "失败：ffmpeg 退出码")) {
          EXPECT_TRUE(has_line_starting(run.log, "原因：源文件不完整（下载或录制可能中断）：只切出 ")) << name;
        }
        if (playlist) {
          EXPECT_TRUE(has_line_starting(run.log, "已删除播放列表 playlist.m3u8，以免被当作完整的视频")) << name;
        }
      }
    }
  }
}

// Damage inside a whole file (a megabyte of zeros): strict slicing skips it
// and says what it cost; copied, an MP4's zeros stop ffmpeg and a TS's leave
// a hole that players stall at, so the copy fails with what to do.
namespace {

// The longest stretch between two packets of one stream, in seconds, and
// where it starts, over the packets ffmpeg reads.
struct Gap {
  double seconds = 0;
  double from = 0;
};
Gap longest_gap(const fs::path& media, const std::string& select) {
  std::vector<double> times;
  std::istringstream lines(probe(media, "packet=pts_time", select));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line != "N/A") times.push_back(std::stod(line));
  std::sort(times.begin(), times.end());
  Gap gap;
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] - times[i - 1] > gap.seconds) gap = {times[i] - times[i - 1], times[i - 1]};
  return gap;
}

// "HH:MM:SS" at `at` in `line`, in seconds.
double clock_at(const std::string& line, std::size_t at) {
  return std::stod(line.substr(at, 2)) * 3600 + std::stod(line.substr(at + 3, 2)) * 60 +
         std::stod(line.substr(at + 6, 2));
}

}  // namespace

// Damage inside: strict slicing fills the sound it cost with silence and
// holds the picture, so the output has no hole and plays through, and the
// warning says where the damage lies; copied, the job fails or warns.
TEST(WholeVideo, DamageInsideIsReported) {
  Library library;
  for (const std::string ext : {"mp4", "ts"}) {
    const fs::path input = library.make(
        "zeros." + ext, "-f lavfi -i testsrc2=size=320x240:rate=25:duration=60 -f lavfi -i sine=duration=60",
        "-c:v libx264 -preset ultrafast -g 50 -c:a aac");
    ASSERT_FALSE(input.empty());
    {
      std::fstream file(input, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(3 << 20);
      const std::string zeros(1 << 20, '\0');
      file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    const Sliced strict = slice(input, {.seconds = 10, .ext = "ts", .strict = true, .make_m3u8 = true});
    ASSERT_TRUE(strict.ok) << ext << "\n" << tail(strict.log);
    const auto warning = std::find_if(strict.log.begin(), strict.log.end(), [](const std::string& line) {
      return line.starts_with("警告：源文件有损坏（在 ");
    });
    ASSERT_NE(warning, strict.log.end()) << ext << "\n" << tail(strict.log);
    if (ext == "mp4") {
      EXPECT_NE(warning->find("）：约 "), std::string::npos) << *warning;
    }
    // The place named meets the stretch between the last packet stored
    // before the zeroed bytes and the first one after them.
    const std::size_t at = warning->find("（在 ") + std::string("（在 ").size();
    const double from = clock_at(*warning, at), to = clock_at(*warning, warning->find("–", at) + 3);
    double zeroed_from = 0, zeroed_to = 1e9;
    std::istringstream packets(probe(input, "packet=pts_time,pos"));
    for (std::string line; std::getline(packets, line);) {
      const std::size_t comma = line.find(',');
      if (comma == std::string::npos || line.find("N/A") != std::string::npos) continue;
      const double time = std::stod(line.substr(0, comma));
      const double pos = std::stod(line.substr(comma + 1));
      if (pos < (3 << 20)) zeroed_from = std::max(zeroed_from, time);
      if (pos >= (4 << 20)) zeroed_to = std::min(zeroed_to, time);
    }
    EXPECT_TRUE(from <= zeroed_to && to >= zeroed_from) << *warning << " against " << zeroed_from << "–" << zeroed_to;
    const fs::path playlist = strict.outdir / "playlist.m3u8";
    EXPECT_LT(longest_gap(playlist, "a:0").seconds, 0.2) << ext;
    EXPECT_LT(longest_gap(playlist, "v:0").seconds, 0.2) << ext;
    EXPECT_TRUE(plays_through_in_hls_js(playlist)) << ext;
    fs::remove_all(input.parent_path() / "out_slices");
    const Sliced copy = slice(input, {.seconds = 10, .ext = "ts", .make_m3u8 = true});
    EXPECT_FALSE(copy.ok) << ext << "\n" << tail(copy.log);
    EXPECT_FALSE(fs::exists(copy.outdir / "playlist.m3u8")) << ext;
    if (ext == "ts") {
      EXPECT_TRUE(has_line_starting(copy.log, "原因：ffmpeg 在源文件中跳过了 ")) << tail(copy.log);
    }
  }
}

// A segment changed by another program between ffmpeg's exit and the proof
// (an ffmpeg wrapper here truncates one) fails the job: the proof reads
// what the segments hold now.
TEST(WholeVideo, SegmentsChangedAfterFfmpegFail) {
  Library library;
  const fs::path input = library.make("clip.mp4", PICTURE + TONE + "12", H264);
  ASSERT_FALSE(input.empty());
  struct Case {
    const char* name;
    const char* ext;
    const char* segment;  // the one the wrapper changes
    const char* keep;     // its size afterwards, as `truncate -s` reads it
  };
  const Case cases[] = {
      {"last TS segment cut to one packet", "ts", "clip_00002.ts", "188"},
      {"middle TS segment cut mid-packet", "ts", "clip_00001.ts", "/2+1"},
      {"middle fMP4 segment cut in half", "mp4", "clip_00001.mp4", "/2"},
      {"last fMP4 segment cut in half", "mp4", "clip_00002.mp4", "/2"},
  };
  for (const Case& c : cases) {
    const fs::path wrapper = library.clips.root / "ffmpeg-then-cut";
    std::string keep = c.keep;
    if (keep == "/2") keep = "$(( $(stat -c %s \"$f\") / 2 ))";
    if (keep == "/2+1") keep = "$(( $(stat -c %s \"$f\") / 2 + 1 ))";  // never whole packets
    std::ofstream(wrapper) << "#!/bin/sh\n"
                           << quote_argument(FFMPEG_PROGRAM) << " \"$@\" || exit $?\n"
                           << "for last; do :; done\n"
                           << "f=\"$(dirname \"$last\")/" << c.segment << "\"\n"
                           << "truncate -s " << keep << " \"$f\"\n";
    fs::permissions(wrapper, fs::perms::owner_all);
    fs::remove_all(input.parent_path() / "out_slices");
    const Sliced run = slice(input, {.seconds = 4, .ext = c.ext, .make_m3u8 = true}, wrapper);
    EXPECT_FALSE(run.ok) << c.name << "\n" << tail(run.log);
    EXPECT_FALSE(fs::exists(run.outdir / "playlist.m3u8")) << c.name;
  }
}

// A disk that fills during the job: ffmpeg's HLS muxer exits 0 with an empty
// playlist, and the reason is the full disk, never the playlist's shape.
TEST(WholeVideo, FullDiskSaysSo) {
  Library library;
  const fs::path disk = library.clips.root / library.next_folder();
  if (std::system(("mount -t tmpfs -o size=5m tmpfs " + quote_argument(disk.string()) + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  struct Unmount {
    fs::path disk;
    ~Unmount() { std::system(("umount " + quote_argument(disk.string())).c_str()); }
  } unmount{disk};
  const fs::path input = disk / "clip.mp4";
  ASSERT_TRUE(library.clips.make(disk.filename().string() + "/clip.mp4",
                                 "-f lavfi -i testsrc2=size=640x360:rate=25:duration=20 -f lavfi -i sine=duration=20",
                                 "-c:v libx264 -preset ultrafast -b:v 1200k -c:a aac") == input);
  for (const bool playlist : {true, false}) {
    fs::remove_all(disk / "out_slices");
    const Sliced run = slice(input, {.seconds = 4, .ext = "ts", .make_m3u8 = playlist});
    EXPECT_FALSE(run.ok) << playlist;
    EXPECT_TRUE(has_line_starting(run.log, "原因：磁盘空间已满")) << playlist << "\n" << tail(run.log);
    EXPECT_FALSE(fs::exists(run.outdir / "playlist.m3u8")) << playlist;
  }
}

namespace {

struct Variant {
  std::string resolution;
  long bandwidth = 0, average = 0;
  std::string playlist;
};

// The variants a multivariant playlist lists, and its key frames' playlists.
std::vector<Variant> variants_of(const fs::path& master, std::vector<std::string>& iframe_playlists) {
  std::ifstream in(master);
  std::vector<Variant> variants;
  const auto attribute = [](const std::string& line, const std::string& name) {
    const std::size_t at = line.find(name + "=");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + name.size() + 1;
    if (line[from] == '"') return line.substr(from + 1, line.find('"', from + 1) - from - 1);
    return line.substr(from, line.find(',', from) - from);
  };
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#EXT-X-STREAM-INF:")) {
      Variant variant{attribute(line, "RESOLUTION"), std::stol(attribute(line, "BANDWIDTH")),
                      std::stol(attribute(line, "AVERAGE-BANDWIDTH")), ""};
      std::getline(in, variant.playlist);
      variants.push_back(variant);
    } else if (line.starts_with("#EXT-X-I-FRAME-STREAM-INF:")) {
      iframe_playlists.push_back(attribute(line, "URI"));
    }
  }
  return variants;
}

std::vector<std::string> entries_of(const fs::path& playlist) {
  std::ifstream in(playlist);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  return entries;
}

std::string bytes_of(const fs::path& file, std::size_t count = std::string::npos) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  return bytes.substr(0, count);
}

}  // namespace

// One strict run makes every rung: each reads all of the source's frames,
// their segments start at the same times, the multivariant playlist's bit
// rates are what the files hold, each key-frame entry decodes by itself,
// and hls.js plays the ladder to its end. Phones' portrait pictures, odd
// sizes and 10-bit HDR are converted in every rung.
TEST(WholeVideo, OneSourceToAnAdaptiveLadder) {
  Library library;
  const std::string picture = "-f lavfi -i testsrc2=size=640x360:rate=30:duration=6 ";
  struct Source {
    const char* name;
    fs::path input;
    const char* top;  // the first rung's picture
  };
  const fs::path plain = library.make("plain.mp4", picture + TONE + "6", H264);
  const fs::path turned =
      library.make("phone.mp4", "-i " + quote_argument(plain.string()), "-c copy -metadata:s:v rotate=90");
  const fs::path hdr =
      library.make("hdr.mp4", "-f lavfi -i testsrc2=size=641x361:rate=30:duration=6 " + TONE + "6",
                   "-c:v libx264 -preset ultrafast -pix_fmt yuv420p10le -color_trc smpte2084 -color_primaries bt2020 "
                   "-colorspace bt2020nc -c:a aac");
  const Source sources[] = {
      {"plain", plain, "640x360"}, {"portrait", turned, "360x640"}, {"10-bit HDR", hdr, "640x360"}};
  for (const Source& source : sources) {
    ASSERT_FALSE(source.input.empty()) << source.name;
    for (const char* ext : {"ts", "mp4"}) {
      const std::string name = std::string(source.name) + " " + ext;
      const Sliced run = slice(source.input, {.seconds = 2,
                                              .ext = ext,
                                              .strict = true,
                                              .make_m3u8 = true,
                                              .ladder = {LadderRequest::Kind::automatic, {}}});
      ASSERT_TRUE(run.ok) << name << "\n" << tail(run.log);
      const fs::path master = run.outdir / "playlist.m3u8";
      EXPECT_EQ(rule_findings(master), Lines{}) << name;
      std::vector<std::string> iframes;
      const std::vector<Variant> variants = variants_of(master, iframes);
      ASSERT_EQ(variants.size(), 2u) << name;
      EXPECT_EQ(variants.front().resolution, source.top) << name;
      std::vector<double> first_durations;
      for (const Variant& variant : variants) {
        const fs::path playlist = run.outdir / variant.playlist;
        EXPECT_EQ(rule_findings(playlist), Lines{}) << name << " " << variant.playlist;
        EXPECT_EQ(video_packets(playlist), 180) << name << " " << variant.playlist;
        // Segments that start at the same times last as long.
        const std::vector<double> durations = listed_durations(playlist);
        if (first_durations.empty()) first_durations = durations;
        ASSERT_EQ(durations.size(), first_durations.size()) << name;
        for (std::size_t i = 0; i < durations.size(); ++i)
          EXPECT_NEAR(durations[i], first_durations[i], 0.002) << name << " " << variant.playlist << " " << i;
        // The stated bit rates, against the segments' bytes.
        double peak = 0, bits = 0, seconds = 0;
        const std::vector<std::string> entries = entries_of(playlist);
        for (std::size_t i = 0; i < entries.size(); ++i) {
          const double segment = 8.0 * static_cast<double>(fs::file_size(run.outdir / entries[i]));
          peak = std::max(peak, segment / durations[i]);
          bits += segment;
          seconds += durations[i];
        }
        EXPECT_NEAR(static_cast<double>(variant.bandwidth), peak, peak * 0.1) << name;
        EXPECT_NEAR(static_cast<double>(variant.average), bits / seconds, bits / seconds * 0.1) << name;
      }
      // Each key frame's bytes decode by themselves, after the init segment
      // in fMP4.
      ASSERT_EQ(iframes.size(), variants.size()) << name;
      for (const std::string& iframe : iframes) {
        const fs::path playlist = run.outdir / iframe;
        EXPECT_EQ(rule_findings(playlist), Lines{}) << name << " " << iframe;
        std::ifstream in(playlist);
        std::string init;
        std::size_t length = 0;
        int decoded = 0;
        for (std::string line; std::getline(in, line);) {
          if (line.starts_with("#EXT-X-MAP:URI=\"")) init = bytes_of(run.outdir / line.substr(16, line.size() - 17));
          if (line.starts_with("#EXT-X-BYTERANGE:")) length = std::stoul(line.substr(17));
          if (line.empty() || line[0] == '#') continue;
          const fs::path piece = run.outdir / "piece";
          std::ofstream(piece, std::ios::binary) << init << bytes_of(run.outdir / line, length);
          const std::string frames =
              output_of({FFPROBE_PROGRAM, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                         "stream=nb_read_frames", "-of", "csv=p=0", piece.string()});
          // MPEG-TS lists the stream once more under its program.
          EXPECT_EQ(frames.substr(0, frames.find('\n')), "1") << name << " " << iframe << " " << line;
          ++decoded;
          fs::remove(piece);
        }
        EXPECT_EQ(decoded, static_cast<int>(first_durations.size())) << name << " " << iframe;
      }
      EXPECT_TRUE(plays_through_in_hls_js(master)) << name;
    }
  }
}

// A player steps between the rungs: held to about 1 Mb/s, hls.js fetches
// from lower ones than unthrottled, and with the rung forced to another one
// every second it plays to the end with no stall and no gap in its buffer.
TEST(WholeVideo, HlsJsStepsBetweenTheRungs) {
  Library library;
  const fs::path input = library.make(
      "lecture.mp4", "-f lavfi -i testsrc2=size=1280x720:rate=30:duration=16 " + TONE + "16", H264 + "-shortest");
  ASSERT_FALSE(input.empty());
  const Sliced run = slice(
      input,
      {.seconds = 2, .ext = "ts", .strict = true, .make_m3u8 = true, .ladder = {LadderRequest::Kind::automatic, {}}});
  ASSERT_TRUE(run.ok) << tail(run.log);
  const fs::path said = run.outdir.parent_path() / "played.json";
  const int status = std::system((format_command({NODE_PROGRAM, LADDER_SCRIPT, run.outdir.string(), "playlist.m3u8"}) +
                                  " >" + quote_argument(said.string()) + " 2>&1")
                                     .c_str());
  EXPECT_EQ(status, 0) << bytes_of(said);
}
