/*
 * Asks ffprobe once for what a container's header says and turns its flat "key=value" lines into a
 * SourceFacts. probe_source runs the tool and hands its output to parse_source_facts, which fills
 * the format fields and one entry per stream. For MPEG-TS it then reads the file's own first and
 * last bytes to find where the last whole frame ends. The lookup methods work on the parsed
 * streams alone, so they can be used on facts parsed from text without a file.
 */
#include "ffmpeg/source_facts.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "base/duration.hpp"
#include "base/os/process.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "ffmpeg/probe.hpp"
#include "ffmpeg/segment_times.hpp"

namespace quillmar {

namespace {

// A stated number; "N/A" and anything unreadable are none.
std::optional<double> seconds_of(std::string_view value) {
  const auto seconds = read_duration(value);
  // The negated comparison refuses NaN as well as negative numbers; a plain `< 0` would let NaN
  // through into later sums.
  if (!seconds || !(*seconds >= 0)) return std::nullopt;
  return seconds;
}

// Matroska's DURATION tag: "00:00:10.000000000".
std::optional<double> clock_of(std::string_view value) {
  // Each part multiplies what came before by 60: "00:01:30.5" goes 0, then 0 * 60 + 1 = 1, then 1
  // * 60 + 30.5 = 90.5. A value with fewer than two colons is none.
  double seconds = 0;
  for (int part = 0; part < 2; ++part) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto read = seconds_of(value.substr(0, colon));
    if (!read) return std::nullopt;
    seconds = seconds * 60 + *read;
    value.remove_prefix(colon + 1);
  }
  const auto rest = seconds_of(value);
  if (!rest) return std::nullopt;
  return seconds * 60 + *rest;
}

// Drops one surrounding pair of quotes and leaves escapes inside alone. The size check keeps a
// lone quote, which is both front and back, from making the length wrap below zero.
std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

// A file of 188-byte packets that does not end on one: where its last
// frame starts, read from its first bytes and, backwards, its last ones.
std::optional<std::uint64_t> whole_mpegts_bytes(const std::filesystem::path& path) {
  constexpr std::uint64_t PACKET = 188;
  // 48128 bytes. Being a multiple of the packet size, it keeps each `from` below on a packet
  // boundary, as mpegts_last_frame_at requires.
  constexpr std::uint64_t WINDOW = PACKET * 256;
  constexpr std::uint64_t SEARCH_LIMIT = std::uint64_t{64} << 20;  // one frame is never this large
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  // A size that divides evenly has no partial packet to drop, and under three packets there is too
  // little for the sync check below.
  if (ec || size % PACKET == 0 || size < 3 * PACKET) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  // A read that runs into the end of the file sets the stream's fail state, so it is cleared
  // before each seek. The result shrinks to the bytes really read.
  const auto read = [&](std::uint64_t offset, std::uint64_t count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  };
  // Serves twice: its bytes at 0, 188 and 376 must be sync bytes, and it carries the program map
  // for each search below.
  const std::string head = read(0, std::min(size, WINDOW));
  // Blu-ray's 192-byte packets are not cut here.
  if (head.size() < 3 * PACKET || head[0] != 0x47 || head[PACKET] != 0x47 || head[2 * PACKET] != 0x47)
    return std::nullopt;
  // Leaves out the partial packet: a file of 1000 bytes gives 5 * 188 = 940.
  const std::uint64_t whole = size / PACKET * PACKET;
  // Steps back one window at a time, so the first hit is the frame start nearest the end. `to`
  // stays a multiple of 188 until it reaches 0.
  for (std::uint64_t to = whole; to > 0 && whole - to < SEARCH_LIMIT;) {
    const std::uint64_t from = to > WINDOW ? to - WINDOW : 0;
    if (const auto at = mpegts_last_frame_at(head, read(from, to - from), from)) return at;
    to = from;
  }
  return std::nullopt;
}

}  // namespace

// Matches ffprobe's index, not the position in the vector. The pointer goes stale when `streams`
// changes.
const SourceStream* SourceFacts::stream(int index) const {
  for (const SourceStream& s : streams)
    if (s.index == index) return &s;
  return nullptr;
}

// Takes the lowest index, so the answer does not depend on the order of the vector.
const SourceStream* SourceFacts::first(std::string_view kind) const {
  const SourceStream* found = nullptr;
  for (const SourceStream& s : streams)
    if (s.kind == kind && (!found || s.index < found->index)) found = &s;
  return found;
}

// A missing start counts as 0, but a missing length gives no answer: a video starting at 1.4 and
// lasting 10 ends at 11.4.
std::optional<SourceFacts::TrackEnds> SourceFacts::track_ends() const {
  const SourceStream* video = first("video");
  const SourceStream* audio = first("audio");
  if (!video || !audio || !video->duration || !audio->duration) return std::nullopt;
  const bool estimated = format == "mpegts" || format == "mpeg";
  return TrackEnds{video->start.value_or(0) + *video->duration, audio->start.value_or(0) + *audio->duration,
                   estimated ? 1.0 : 0.0};
}

// Reads lines such as `streams.stream.0.codec_type="video"`: the prefix goes, 0 picks the stream
// and the rest is the key. Lines of another shape are skipped, and `known` stays false until a
// format or stream line is met.
SourceFacts parse_source_facts(std::string_view flat) {
  SourceFacts facts;
  static constexpr std::string_view STREAM = "streams.stream.";
  static constexpr std::string_view FORMAT = "format.";
  while (!flat.empty()) {
    // Either character ends a line, so "\r\n" leaves an empty line that the search for '=' skips.
    // The min below covers a last line without a line break.
    std::size_t end = flat.find_first_of("\r\n");
    if (end == std::string_view::npos) end = flat.size();
    const std::string_view line = flat.substr(0, end);
    flat.remove_prefix(std::min(end + 1, flat.size()));
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    const std::string_view value = unquoted(line.substr(equals + 1));
    if (key.starts_with(FORMAT)) {
      key.remove_prefix(FORMAT.size());
      facts.known = true;
      if (key == "format_name") facts.format = value;
      if (key == "start_time") facts.start = seconds_of(value);
      if (key == "duration") facts.duration = seconds_of(value);
      continue;
    }
    if (!key.starts_with(STREAM)) continue;
    key.remove_prefix(STREAM.size());
    int index = -1;
    // Parsing stops at the first character that is no digit, which must be the dot. Only that dot
    // is removed, so "tags.DURATION" stays whole as a key.
    const auto [dot, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (error != std::errc() || dot == key.data() + key.size() || *dot != '.' || index < 0) continue;
    key.remove_prefix(static_cast<std::size_t>(dot - key.data()) + 1);
    // ffprobe lists the streams in order, each once.
    if (facts.streams.empty() || facts.streams.back().index != index)
      facts.streams.push_back({index, {}, {}, {}, {}, {}});
    // Keys go to the newest entry, so the lines of one stream have to arrive together.
    SourceStream& stream = facts.streams.back();
    facts.known = true;
    if (key == "codec_type") {
      stream.kind = value;
    } else if (key == "codec_name") {
      stream.codec = value;
    } else if (key == "start_time") {
      stream.start = seconds_of(value);
    } else if (key == "duration") {
      // "N/A" leaves this empty, which lets the DURATION tag fill it: a tag of 10 seconds with a
      // start of 0.5 gives 9.5.
      stream.duration = seconds_of(value);
    } else if (key == "tags.DURATION") {
      // Matroska's tag is where the stream ends, its start included; ffprobe
      // prints the start before it.
      if (const auto stream_end = clock_of(value); stream_end && !stream.duration)
        stream.duration = std::max(0.0, *stream_end - stream.start.value_or(0));
    } else if (key == "nb_frames") {
      // The whole value must be a number above zero, so "N/A" and a count of 0 both leave `frames`
      // unset.
      std::uint64_t frames = 0;
      const auto [last, bad] = std::from_chars(value.data(), value.data() + value.size(), frames);
      if (bad == std::errc() && last == value.data() + value.size() && frames > 0) stream.frames = frames;
    }
  }
  return facts;
}

SourceFacts probe_source(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                         const std::atomic<bool>* stop) {
  if (ffprobe.empty()) return {};
  // Has to name the same entries that parse_source_facts looks for; one left out here simply stays
  // none there.
  static constexpr const char* ENTRIES =
      "format=format_name,start_time,duration:stream=index,codec_type,codec_name,start_time,duration,nb_frames:stream_tags=DURATION";
  auto run = run_captured(
      {path_bytes(ffprobe), "-v", "error", "-show_entries", ENTRIES, "-of", "flat", path_bytes(input_path)},
      {stop, PROBE_TIME_LIMIT});
  // Output is dropped when ffprobe exits with an error, even if it printed something first.
  if (!run || run->status != 0 || !is_valid_utf8(run->out)) return {};
  SourceFacts facts = parse_source_facts(run->out);
  if (facts.format == "mpegts") facts.whole_bytes = whole_mpegts_bytes(input_path);
  return facts;
}

}  // namespace quillmar
