#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// What a source's container states of itself, read from its header by one
// ffprobe call without reading the media: each stream's start, length and
// frame count (MP4's sample tables, Matroska's DURATION tags), and the
// whole file's start and length. What the container does not state is none.
struct SourceStream {
  int index = -1;
  std::string kind;  // ffprobe's codec_type: video, audio, subtitle, data, attachment
  std::string codec;
  std::optional<double> start;
  std::optional<double> duration;
  std::optional<std::uint64_t> frames;

  // Whether ffmpeg reads each declared frame as one packet: PCM's samples
  // are declared one by one and read a chunk at a time.
  bool frames_are_packets() const { return !codec.starts_with("pcm_"); }
};

struct SourceFacts {
  bool known = false;
  std::string format;  // ffprobe's format_name: "mov,mp4,m4a,3gp,3g2,mj2", "avi", …
  std::vector<SourceStream> streams;
  std::optional<double> start;
  std::optional<double> duration;
  // MPEG-TS cut off mid-packet: the bytes before its last frame, which the
  // cut left partial (mpegts_last_frame_at).
  std::optional<std::uint64_t> whole_bytes;

  const SourceStream* stream(int index) const;
  // The first stream of the kind, as ffmpeg's "0:a:0" picks it.
  const SourceStream* first(std::string_view kind) const;
  // Where the first video and the first audio stream end, from each one's
  // start and length; none without both. MPEG-TS and MPEG-PS state no
  // lengths: ffprobe estimates them from the last packets' times, which for
  // sound leaves out its last PES packet's frames, up to `uncertain`.
  struct TrackEnds {
    double video = 0;
    double audio = 0;
    double uncertain = 0;
  };
  std::optional<TrackEnds> track_ends() const;
  // Whether every declared frame is a packet ffmpeg reads: MP4's and MOV's
  // sample tables. AVI's count also holds the empty chunks that mark
  // dropped frames, which ffmpeg skips.
  bool counts_exactly() const { return format.starts_with("mov,mp4"); }
};

inline const SourceFacts UNKNOWN_SOURCE{};

// ffprobe's `-of flat` output of format=format_name,start_time,duration and
// stream=index,codec_type,codec_name,start_time,duration,nb_frames with the DURATION
// tag.
SourceFacts parse_source_facts(std::string_view flat);

// Every failure gives facts that are not known; the probe ends when `stop`
// is set or after PROBE_TIME_LIMIT. An MPEG-TS source's ends are read for
// `whole_bytes`.
SourceFacts probe_source(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                         const std::atomic<bool>* stop = nullptr);

}  // namespace quillmar
