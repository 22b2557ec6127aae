#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.hpp"
#include "base/result.hpp"
#include "ffmpeg/probe.hpp"
#include "ffmpeg/source_facts.hpp"
#include "planning/ladder.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"
#include "planning/task_files.hpp"
#include "planning/task_plan.hpp"

namespace quillmar {

struct SliceCommand {
  std::vector<std::string> args;        // exact bytes, args[0] is ffmpeg
  std::filesystem::path playlist_path;  // empty without a playlist
  // The HLS muxer reads "%" sequences in its file names as numbers, with no
  // escape; where the output folder's path holds a "%", its files are named
  // relative to the folder ffmpeg runs in.
  bool names_relative_to_outdir = false;
  // Strict mode: what the picture is converted by, for the log.
  std::vector<std::string> conversions;
  // Copied into fMP4, sound that ends this many seconds before the picture
  // is encoded again with silence to the picture's end: a web player stops
  // where one track of fMP4 runs out.
  std::optional<double> silence_added;
  // A ladder's renditions, longest first: each one's files are those of
  // rung_task; the task's playlist lists them.
  std::vector<Rung> rungs;
  // Why the task cannot be made as asked, before anything runs: a ladder
  // for a picture too small, or unknown.
  std::optional<std::string> refusal;
};

// An extension that names no container the segments can be written as: the
// data is MPEG-TS under another name.
bool is_foreign_extension(const RunSettings& settings);

// Key-frame interval for strict mode: fps × seconds rounded half to even, 0
// when no rate was found; an error when it does not fit a 32-bit integer.
Result<long long> keyframe_interval(double fps, double seconds);

// The HLS muxer reads "%v" and "%<digits>d" in its file names as numbers and
// has no escape for them. The first such sequence in the task's segment or
// playlist name, if any: those files would not come out under their names.
std::optional<std::string> hls_placeholder(const SliceTask& task, std::string_view ext);

// The ffmpeg argument list for one task in the chosen mode; strict mode asks
// `probe` for the input's frame rate and picture, converts the picture to
// what every browser plays (web_video) and ends both tracks together. An
// MPEG-TS source cut off mid-packet is read to its last whole frame. What `source` states of its streams
// picks the bitstream filters a copy into MP4 needs.
Result<SliceCommand> build_command(
    const TaskPlan& plan, const std::filesystem::path& ffmpeg, const std::filesystem::path& ffprobe,
    const VideoProbe& probe = [](const std::filesystem::path& program,
                                 const std::filesystem::path& input) { return probe_video(program, input); },
    const SourceFacts& source = UNKNOWN_SOURCE);

// Whether a ladder's rungs carry sound: a source whose streams are not known
// is taken to have it.
bool ladder_has_audio(const SourceFacts& source);

// The command as the log shows it, one line that does the same wherever it
// is pasted: with relative names it first changes into the output folder.
std::string display_command(const SliceCommand& command, const SliceTask& task, Platform platform = HOST_PLATFORM);

}  // namespace quillmar
