#pragma once

#include <string>
#include <string_view>

#include "base/platform.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"
#include "planning/wildcard.hpp"

namespace quillmar {

// What the segments hold, so that the data matches the name. With a
// playlist, mp4, m4v, mov and m4s give fragmented MP4 with an init segment
// named {prefix}_init.{ext}; without one, mp4, m4v and mov give standalone MP4
// files and mkv Matroska. Every other extension gives MPEG-TS. Extensions
// compare without case.
enum class SegmentFormat { mpegts, fmp4, mp4, matroska };
SegmentFormat segment_format(const RunSettings& settings);

// The longest name a file system takes: 255 bytes on Linux and macOS, 255
// UTF-16 units on NTFS.
inline constexpr std::size_t NAME_LIMIT = 255;

// The short name, in the playlist's folder, under which a new playlist is
// written before it replaces the old one; the next run's clean-up reads it.
std::string playlist_temp_name(std::string_view playlist_name);

// The name ffmpeg's HLS muxer writes a playlist under before moving it into
// place.
std::string muxer_temp_name(std::string_view playlist_name);

// ffmpeg's frame-file-name rules read "%%" as a literal percent sign.
std::string escape_percent(std::string_view text);

// The names one task's job writes, reads and cleans in its output folder,
// each spelled here once.
class TaskFiles {
 public:
  static TaskFiles of(const SliceTask& task, const RunSettings& settings);

  SegmentFormat format() const { return format_; }
  bool fmp4() const { return format_ == SegmentFormat::fmp4; }

  // ffmpeg's segment pattern, its counter "%05d"; `escaped` for the segment
  // muxer, which reads the name by the frame-file-name rules (the HLS muxer
  // has no escape).
  std::string segment_pattern(bool escaped) const;
  // The first segment ffmpeg writes.
  std::string first_segment() const { return segment_head_ + "00000" + segment_tail_; }
  // fMP4's init segment; empty for every other format.
  const std::string& init_segment() const { return init_segment_; }
  // The playlist, ffmpeg's temporary one and the program's own; empty names
  // for a task without a playlist name.
  const std::string& playlist() const { return playlist_; }
  const std::string& muxer_temporary() const { return muxer_temporary_; }
  const std::string& own_temporary() const { return own_temporary_; }

  // The longest name the job writes (a segment with its counter, the init
  // segment, the playlist and ffmpeg's temporary one), in the units the
  // platform's file systems limit a name by: bytes, or UTF-16 units on
  // Windows.
  struct LongestName {
    std::size_t length = 0;
    std::string name;
  };
  LongestName longest_name(const RunSettings& settings, Platform platform = HOST_PLATFORM) const;

  // {prefix}_*.{ext}: every segment of the prefix, whatever its counter.
  const NamePattern& segments() const { return segments_; }
  // {prefix}_{five or more digits}.{ext}: the names ffmpeg gives.
  const NamePattern& numbered_segments() const { return numbered_segments_; }

 private:
  SegmentFormat format_ = SegmentFormat::mpegts;
  std::string segment_head_;  // {prefix}_
  std::string segment_tail_;  // .{ext}
  std::string init_segment_;
  std::string playlist_;
  std::string muxer_temporary_;
  std::string own_temporary_;
  NamePattern segments_;
  NamePattern numbered_segments_;
};

}  // namespace quillmar
