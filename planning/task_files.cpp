/*
 * Derives from one task and its settings the names its job uses in the output folder and the
 * format its segments hold. TaskFiles::of works them out once, and the segment pattern, the first
 * segment and the longest-name check are then put together from the same stored parts. A change to
 * the naming in `of` therefore reaches them together.
 */
#include "planning/task_files.hpp"

#include <cstdint>

#include "base/text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

SegmentFormat segment_format(const RunSettings& settings) {
  const std::string ext = to_lower(settings.ext);
  const bool mp4_family = ext == "mp4" || ext == "m4v" || ext == "mov";
  // The playlist setting is decided first, so "mkv" with a playlist gives MPEG-TS and reaches
  // Matroska only without one.
  if (settings.make_m3u8) return mp4_family || ext == "m4s" ? SegmentFormat::fmp4 : SegmentFormat::mpegts;
  if (mp4_family) return SegmentFormat::mp4;
  if (ext == "mkv") return SegmentFormat::matroska;
  return SegmentFormat::mpegts;
}

std::string playlist_temp_name(std::string_view playlist_name) {
  // FNV-1a: the same playlist always has the same temporary name.
  std::uint32_t hash = 2166136261u;
  for (const char c : playlist_name) {
    // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and the
    // hash would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  std::string name = ".quillmar-";
  // Takes four bits at a time, highest first and with leading zeros kept, so the whole name is 22
  // characters however long the playlist's is.
  for (int shift = 28; shift >= 0; shift -= 4) name += HEX_DIGITS[(hash >> shift) & 15u];
  return name + ".tmp";
}

std::string muxer_temp_name(std::string_view playlist_name) { return std::string(playlist_name) + ".tmp"; }

std::string escape_percent(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

TaskFiles TaskFiles::of(const SliceTask& task, const RunSettings& settings) {
  TaskFiles files;
  files.format_ = segment_format(settings);
  files.segment_head_ = task.prefix + "_";
  files.segment_tail_ = "." + settings.ext;
  if (files.fmp4()) files.init_segment_ = task.prefix + "_init." + settings.ext;
  files.playlist_ = task.playlist_name;
  // Without a playlist name both temporary names stay empty instead of becoming names of files
  // that no playlist belongs to.
  if (!task.playlist_name.empty()) {
    files.muxer_temporary_ = muxer_temp_name(task.playlist_name);
    files.own_temporary_ = playlist_temp_name(task.playlist_name);
  }
  files.segments_ = NamePattern::segment(task.prefix, settings.ext);
  files.numbered_segments_ = NamePattern::numbered_segment(task.prefix, settings.ext);
  return files;
}

TaskFiles::LongestName TaskFiles::longest_name(const RunSettings& settings, Platform platform) const {
  const auto units = [&](std::string_view name) {
    if (platform == Platform::posix) return name.size();
    std::size_t count = 0;
    for (std::size_t at = 0; at < name.size();) {
      const char32_t cp = decode_utf8(name, at);
      // A code point above U+FFFF takes two UTF-16 units. Input that does not decode counts as one
      // unit for each step of the decoder.
      count += cp != INVALID_CODE_POINT && cp > 0xFFFF ? 2 : 1;
    }
    return count;
  };
  LongestName longest{units(first_segment()), first_segment()};
  const auto weigh = [&](const std::string& name) {
    if (const std::size_t length = units(name); length > longest.length) longest = {length, name};
  };
  weigh(init_segment_);
  if (settings.make_m3u8) {
    weigh(playlist_);
    weigh(muxer_temporary_);
  }
  return longest;
}

std::string TaskFiles::segment_pattern(bool escaped) const {
  if (!escaped) return segment_head_ + "%05d" + segment_tail_;
  // Only the prefix and the extension are escaped, as the counter must stay live: "50%" with "ts"
  // gives "50%%_%05d.ts".
  return escape_percent(segment_head_) + "%05d" + escape_percent(segment_tail_);
}

}  // namespace quillmar
