#include "ffmpeg/command.hpp"

#include <cfenv>
#include <cmath>

#include "base/command_line.hpp"
#include "base/duration.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "ffmpeg/frame_rate.hpp"
#include "ffmpeg/texts.hpp"
#include "ffmpeg/web_video.hpp"

namespace quillmar {

namespace {

constexpr double MIN_RATE = 0.000001;
// Tracks that end further apart than this stall web players at the earlier
// end (hls.js steps over holes up to 0.1 s).
constexpr double TRACK_END_SLACK = 0.1;
constexpr double MAX_INTERVAL = 2147483647.0;

std::optional<std::string> first_placeholder(std::string_view name) {
  for (std::size_t at = name.find('%'); at != std::string_view::npos; at = name.find('%', at + 1)) {
    std::size_t end = at + 1;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end < name.size() && (name[end] == 'd' || (name[end] == 'v' && end == at + 1)))
      return std::string(name.substr(at, end + 1 - at));
  }
  return std::nullopt;
}

// A rung's encoder: constrained VBR (a peak of MAX_RATE and a buffer of
// BUFFER seconds at its rate), so that its segments' bit rates stay close to
// what the playlist states.
constexpr double MAX_RATE = 1.1;
constexpr double BUFFER = 2;

std::string kbps_text(double kbps) { return std::to_string(std::lround(kbps)) + "k"; }

// One decode of the source, mapped once per rung: ffmpeg decodes an input
// stream once for every output that reads it, and each rung scales the
// decoded picture in its own filter graph.
Status add_rungs(std::vector<std::string>& a, const std::vector<Rung>& rungs, const std::string& filters,
                 bool with_audio, double seconds) {
  for (std::size_t k = 0; k < rungs.size(); ++k) a.insert(a.end(), {"-map", "0:V:0"});
  if (with_audio)
    for (std::size_t k = 0; k < rungs.size(); ++k) a.insert(a.end(), {"-map", "0:a:0"});
  a.insert(a.end(), {"-dn", "-sn"});
  for (std::size_t k = 0; k < rungs.size(); ++k) {
    const Rung& rung = rungs[k];
    const std::string v = ":v:" + std::to_string(k);
    std::string chain = filters;
    if (!chain.empty()) chain += ',';
    chain.append("scale=").append(std::to_string(rung.width)).append(":").append(std::to_string(rung.height));
    a.insert(a.end(), {"-filter" + v, chain});
    if (rung.fps > 0) a.insert(a.end(), {"-r" + v, duration_text(rung.fps)});
    a.insert(a.end(), {"-b" + v, kbps_text(rung.video_kbps), "-maxrate" + v, kbps_text(rung.video_kbps * MAX_RATE),
                       "-bufsize" + v, kbps_text(rung.video_kbps * BUFFER)});
    auto gop = keyframe_interval(rung.fps, seconds);
    if (!gop) return Error{gop.error()};
    if (gop.value() > 0) {
      const std::string g = std::to_string(gop.value());
      a.insert(a.end(), {"-g" + v, g, "-keyint_min" + v, g});
    }
  }
  return Done{};
}

// "v:0,a:0,name:720p v:1,a:1,name:480p": each rung's picture and sound.
std::string stream_map(const std::vector<Rung>& rungs, bool with_audio) {
  std::string map;
  for (std::size_t k = 0; k < rungs.size(); ++k) {
    if (k) map += ' ';
    map += "v:" + std::to_string(k);
    if (with_audio) map += ",a:" + std::to_string(k);
    map += ",name:" + rungs[k].name;
  }
  return map;
}

}  // namespace

std::optional<std::string> hls_placeholder(const SliceTask& task, std::string_view ext) {
  if (auto found = first_placeholder(task.prefix + "_." + std::string(ext))) return found;
  return first_placeholder(task.playlist_name);
}

bool is_foreign_extension(const RunSettings& settings) {
  const std::string ext = to_lower(settings.ext);
  return segment_format(settings) == SegmentFormat::mpegts && ext != "ts" &&
         (settings.make_m3u8 || (ext != "m2ts" && ext != "mts"));
}

Result<long long> keyframe_interval(double fps, double seconds) {
  if (!(fps > MIN_RATE)) return 0LL;
  const Error out_of_range{texts::keyframe_interval_out_of_range(fps, seconds)};
  const double product = fps * seconds;
  if (!std::isfinite(product) || product > MAX_INTERVAL + 0.5) return out_of_range;
  // nearbyint rounds in the current mode; to-nearest rounds halves to even.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(product);
  std::fesetround(saved);
  if (rounded > MAX_INTERVAL) return out_of_range;
  return static_cast<long long>(rounded);
}

Result<SliceCommand> build_command(const TaskPlan& plan, const std::filesystem::path& ffmpeg,
                                   const std::filesystem::path& ffprobe, const VideoProbe& probe,
                                   const SourceFacts& source) {
  const SliceTask& task = plan.task;
  const RunSettings& settings = plan.settings;
  const std::string seconds_text = duration_text(settings.seconds);
  const std::string outdir = path_bytes(task.outdir / "");
  const TaskFiles& files = plan.files;
  SliceCommand command;
  command.names_relative_to_outdir = settings.make_m3u8 && outdir.find('%') != std::string::npos;
  // ffmpeg runs in the output folder, where a bare name that starts with "-"
  // would be read as an option.
  const auto name_in_outdir = [&](const std::string& name) {
    if (!command.names_relative_to_outdir) return outdir + name;
    return name.starts_with('-') ? "./" + name : name;
  };
  if (settings.make_m3u8) command.playlist_path = task.outdir / path_from_bytes(files.playlist());

  auto& a = command.args;
  // Each line tagged with its level, and ffmpeg's closing account of every
  // stream (verbose): the job is judged by what it read and wrote.
  a = {path_bytes(ffmpeg), "-y", "-loglevel", "level+verbose", "-i",
       // A cut recording is read up to its last frame, which the cut left
       // partial and players would fail to decode.
       source.whole_bytes
           ? "subfile,,start,0,end," + std::to_string(*source.whole_bytes) + ",,:" + path_bytes(task.input_path)
           : path_bytes(task.input_path)};
  const bool ladder = settings.strict && settings.make_m3u8 && settings.ladder.wanted();
  if (!ladder) a.insert(a.end(), {"-map", "0:V:0", "-map", "0:a:0?", "-dn", "-sn"});
  // Each rung carries the sound: var_stream_map needs to know whether there
  // is any.
  const bool with_audio = ladder_has_audio(source);
  // Tracks that end apart: the shorter one is made to reach the other's end.
  const auto ends = source.track_ends();
  const double audio_short = ends ? ends->video - ends->audio : 0;
  const double slack = TRACK_END_SLACK + (ends ? ends->uncertain : 0);
  if (settings.strict) {
    const VideoFacts facts = probe(ffprobe, task.input_path);
    WebVideo web = web_video(facts);
    command.conversions = std::move(web.conversions);
    if (-audio_short > slack) {
      if (!web.filters.empty()) web.filters += ',';
      web.filters += "tpad=stop_mode=clone:stop_duration=";
      web.filters += duration_text(-audio_short);
      command.conversions.push_back(texts::picture_held(-audio_short));
    }
    // A constant rate at which no frame is dropped where the source runs
    // fastest; by itself ffmpeg takes what the first frames suggest.
    const double rate = strict_rate(facts.fps, facts.peak_fps);
    if (rate != facts.fps) command.conversions.push_back(texts::constant_rate(rate, facts.fps));
    if (ladder) {
      const PictureSize shown = shown_size(facts);
      command.rungs = ladder_rungs(settings.ladder, shown.width, shown.height, rate);
      if (command.rungs.size() < MIN_RUNGS) {
        command.refusal = shown.width > 0 ? texts::ladder_too_small(shown.width, shown.height, command.rungs)
                                          : texts::ladder_without_picture();
        return command;
      }
      if (auto added = add_rungs(a, command.rungs, web.filters, with_audio, settings.seconds); !added)
        return Error{added.error()};
      if (rate > 0) a.insert(a.end(), {"-fps_mode", "cfr"});
      a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast"});
    } else {
      if (!web.filters.empty()) a.insert(a.end(), {"-vf", web.filters});
      if (rate > 0) a.insert(a.end(), {"-fps_mode", "cfr", "-r", duration_text(rate)});
      a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "23"});
      auto gop = keyframe_interval(rate, settings.seconds);
      if (!gop) return Error{gop.error()};
      if (gop.value() > 0) {
        const std::string g = std::to_string(gop.value());
        a.insert(a.end(), {"-g", g, "-keyint_min", g});
      }
    }
    a.insert(a.end(), {"-sc_threshold", "0", "-force_key_frames", "expr:gte(t,n_forced*" + seconds_text + ")", "-c:a",
                       "aac", "-ac", "2", "-ar", "48000"});
    // Sound lost to damage leaves a hole that players stop at, while the
    // constant frame rate carries the picture over it: holes longer than
    // the resampler's 0.1 s are filled with silence, nothing shorter moves.
    std::string sound = "aresample=async=1";
    if (audio_short > slack) {
      sound += ",apad";
      command.conversions.push_back(texts::silence_to_picture_end(audio_short));
    }
    a.insert(a.end(), {"-af", sound});
    if (audio_short > slack) a.push_back("-shortest");
  } else if (files.fmp4() && audio_short > slack) {
    a.insert(a.end(), {"-c:v", "copy", "-tag:v", "hvc1", "-c:a", "aac", "-af", "apad", "-shortest"});
    command.silence_added = audio_short;
  } else {
    a.insert(a.end(), {"-c:v", "copy", "-c:a", "copy"});
    // Apple's players take HEVC in MP4 only as hvc1, while ffmpeg copies it
    // as hev1; the MP4 muxer ignores the tag for every other codec.
    const bool into_mp4 = files.fmp4() || files.format() == SegmentFormat::mp4;
    if (into_mp4) a.insert(a.end(), {"-tag:v", "hvc1"});
    // AAC from MPEG-TS or ADTS carries a header on every frame, which MP4
    // keeps once, in the track; the HLS muxer does not insert the filter
    // by itself. The filter passes AAC already in MP4's form unchanged and
    // refuses every other codec.
    const SourceStream* audio = source.first("audio");
    if (into_mp4 && audio && audio->codec == "aac") a.insert(a.end(), {"-bsf:a", "aac_adtstoasc"});
  }
  if (settings.make_m3u8) {
    a.insert(a.end(), {"-f", "hls", "-hls_time", seconds_text, "-hls_playlist_type", "vod", "-hls_flags",
                       "independent_segments"});
    // The muxer writes the init segment beside the segments. It asks the MP4
    // muxer for DASH fragments, each with an index (sidx) whose times line up
    // only if every fragment's first frame is shown as late after its decode
    // time as the first fragment's; to keep that, the MP4 muxer rewrites the
    // first frame's time of every fragment, which moves a key frame after a
    // pause or behind B-frames away from its sound. HLS reads no sidx.
    // A ladder's files carry the rung's name where the muxer puts "%v".
    const TaskFiles own = command.rungs.empty() ? files : TaskFiles::of(rung_task(task, Rung{.name = "%v"}), settings);
    if (files.fmp4())
      a.insert(a.end(), {"-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", own.init_segment(),
                         "-hls_segment_options", "movflags=+skip_sidx"});
    if (!command.rungs.empty()) a.insert(a.end(), {"-var_stream_map", stream_map(command.rungs, with_audio)});
    a.insert(a.end(),
             {"-hls_segment_filename", name_in_outdir(own.segment_pattern(false)), name_in_outdir(own.playlist())});
  } else {
    a.insert(a.end(), {"-f", "segment", "-segment_time", seconds_text, "-reset_timestamps", "1"});
    switch (files.format()) {
      case SegmentFormat::mp4:
        // Each segment a file a browser starts playing before it has all of it.
        a.insert(a.end(), {"-segment_format", "mp4", "-segment_format_options", "movflags=+faststart"});
        break;
      case SegmentFormat::matroska:
        a.insert(a.end(), {"-segment_format", "matroska"});
        break;
      case SegmentFormat::mpegts:
      case SegmentFormat::fmp4:
        a.insert(a.end(), {"-segment_format", "mpegts"});
        break;
    }
    // The segment muxer reads its pattern by ffmpeg's frame-file-name rules,
    // in which "%%" stands for a literal percent sign.
    a.push_back(escape_percent(outdir) + files.segment_pattern(true));
  }
  return command;
}

bool ladder_has_audio(const SourceFacts& source) { return !source.known || source.first("audio"); }

std::string display_command(const SliceCommand& command, const SliceTask& task, Platform platform) {
  if (!command.names_relative_to_outdir) {
    const std::string line = format_command(command.args, platform);
    return platform == Platform::windows ? guard_cmd_variables(line) : line;
  }
  // The child is started by a program path read against our own working
  // folder, not the output folder the line changes to first.
  std::vector<std::string> args = command.args;
  const std::filesystem::path program = path_from_bytes(args.front());
  std::error_code ec;
  if (program.is_relative() && program.has_parent_path()) {
    const auto absolute = std::filesystem::absolute(program, ec);
    if (!ec) args.front() = path_bytes(absolute);
  }
  const std::string line = format_command(args, platform);
  const std::string folder = path_bytes(task.outdir);
  if (platform == Platform::windows) return guard_cmd_variables("cd /d \"" + folder + "\" && " + line);
  return "cd " + quote_argument(folder, platform) + " && " + line;
}

}  // namespace quillmar
