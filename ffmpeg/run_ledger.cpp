#include "ffmpeg/run_ledger.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace quillmar {

namespace {

// The number at the start of `text`, and the text after it.
std::optional<std::uint64_t> leading_number(std::string_view& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// "#0:1 (audio): 2585 packets read (…); 2139 frames decoded …": the stream's
// index in file 0 and its counts; `packets` is "packets read" or "packets
// muxed", `frames` "frames decoded" or "frames encoded".
std::optional<std::pair<int, StreamCount>> stream_count(std::string_view text, std::string_view packets,
                                                        std::string_view frames) {
  if (!text.starts_with("#0:")) return std::nullopt;
  text.remove_prefix(3);
  const auto index = leading_number(text);
  if (!index || *index > 100000) return std::nullopt;
  StreamCount count;
  bool packets_seen = false;
  for (std::size_t at = text.find(": "); at != std::string_view::npos && at < text.size();) {
    std::string_view field = text.substr(at + 2);
    const auto number = leading_number(field);
    if (number) {
      if (field.starts_with(" ") && field.substr(1).starts_with(packets)) {
        count.packets = *number;
        packets_seen = true;
      } else if (field.starts_with(" ") && field.substr(1).starts_with(frames)) {
        count.frames = *number;
      }
    }
    at = text.find("; ", at + 1);
  }
  if (!packets_seen) return std::nullopt;
  return std::pair{static_cast<int>(*index), count};
}

// The source's length as stated: the stream's own, else the file's.
std::optional<double> length_of(const SourceFacts& source, const SourceStream& stream) {
  if (stream.duration) return stream.duration;
  if (source.duration) return *source.duration - source.start.value_or(0);
  return std::nullopt;
}

}  // namespace

void RunLedger::feed(const LeveledLine& line) {
  if (line.level == LogLevel::untagged) return;
  const std::string_view text = line.text;
  if (line.level <= LogLevel::error && first_error_.empty()) first_error_ = line.text;
  if (text.find("] stream ") != std::string_view::npos && text.ends_with(": partial file")) partial_file_ = true;
  if (text.find("Estimating duration from bitrate") != std::string_view::npos) duration_estimated_ = true;
  if (text.starts_with("[") && text.find("] Packet corrupt") != std::string_view::npos) {
    ++corrupt_packets_;
    ++damage_lines_;
  }
  if (text.starts_with("[") && text.find("could not find sync byte") != std::string_view::npos) {
    ++skipped_data_;
    ++damage_lines_;
  }
  static constexpr std::string_view DECODING = "Error while decoding stream #0:";
  if (text.starts_with(DECODING)) {
    std::string_view rest = text.substr(DECODING.size());
    if (const auto stream = leading_number(rest); stream && *stream <= 100000) {
      ++decode_errors_[static_cast<int>(*stream)];
      ++damage_lines_;
    }
  }
  if (line.level != LogLevel::verbose) return;
  if (text.starts_with("Input file #")) {
    section_ = text.starts_with("Input file #0 ") ? Section::input : Section::none;
    return;
  }
  if (text.starts_with("Output file #")) {
    section_ = text.starts_with("Output file #0 ") ? Section::output : Section::none;
    return;
  }
  // The last account of a stream stands: a name echoed before it can hold
  // anything.
  if (section_ == Section::input && text.starts_with("  Input stream ")) {
    if (auto count = stream_count(text.substr(15), "packets read", "frames decoded"))
      read_[count->first] = count->second;
  } else if (section_ == Section::output && text.starts_with("  Output stream ")) {
    if (auto count = stream_count(text.substr(16), "packets muxed", "frames encoded"))
      muxed_[count->first] = count->second;
  }
}

std::size_t RunLedger::decode_errors(int stream) const {
  const auto found = decode_errors_.find(stream);
  return found == decode_errors_.end() ? 0 : found->second;
}

void DamageBracket::met(double progress) {
  if (!place_.seen) place_.first = progress;
  place_.seen = true;
  awaiting_report_ = true;
}

void DamageBracket::progressed(double progress) {
  if (!awaiting_report_) return;
  place_.last = progress + OUTPUT_LAG;
  awaiting_report_ = false;
}

DamagePlace DamageBracket::place(double final_progress) const {
  DamagePlace place = place_;
  if (awaiting_report_) place.last = final_progress + OUTPUT_LAG;
  return place;
}

RunVerdict judge_run(const SourceFacts& source, const RunLedger& ledger, const std::vector<int>& sliced, double covered,
                     bool strict) {
  RunVerdict verdict;
  // The video speaks for the file where it fell short, as the playlist is
  // its; else the stream that fell shortest.
  bool video_short = false;
  const auto short_by = [&](double reached, double length, bool video) {
    if (video_short && !video) return;
    if (!verdict.incomplete || (video && !video_short) ||
        reached / length < verdict.incomplete->reached / verdict.incomplete->length)
      verdict.incomplete = Shortfall{reached, length};
    video_short = video_short || video;
  };
  std::optional<double> video_length;
  for (const int index : sliced) {
    const SourceStream* stream = source.stream(index);
    if (!stream) continue;
    const std::optional<double> length = ledger.duration_estimated() ? std::nullopt : length_of(source, *stream);
    if (stream->kind == "video" && !video_length) video_length = length;
    const auto read = ledger.read().find(index);
    if (read == ledger.read().end()) continue;
    const std::uint64_t packets = read->second.packets;
    // A container that declares its frames must yield them all (others than
    // MP4 and MOV all but one in a hundred). The video's
    // share is told from what was sliced where its stated length is less
    // than that share implies (an AVI without its index).
    // An MP4's edit list can leave samples unread that its tables count:
    // there the count tells how much is missing once ffmpeg said the file
    // ends early.
    const bool counted = source.counts_exactly() ? ledger.partial_file() : true;
    const std::uint64_t spared =
        source.counts_exactly() ? 0 : std::max<std::uint64_t>(1, stream->frames.value_or(0) / 100);
    if (counted && stream->frames && stream->frames_are_packets() && packets + spared < *stream->frames && length &&
        *length > 0) {
      const double share = static_cast<double>(packets) / static_cast<double>(*stream->frames);
      const bool video = stream->kind == "video";
      if (video && packets > 0 && covered > *length * share)
        short_by(covered, covered / share, video);
      else
        short_by(*length * share, *length, video);
    }
    if (strict && read->second.frames && *read->second.frames < packets && ledger.decode_errors(index) > 0) {
      const std::uint64_t lost = packets - *read->second.frames;
      if (stream->kind == "video") verdict.video_frames_lost += lost;
      if (stream->kind == "audio" && length && packets > 0)
        verdict.audio_seconds_lost += *length * static_cast<double>(lost) / static_cast<double>(packets);
    }
  }
  if (video_length && covered < *video_length - LENGTH_SLACK) short_by(covered, *video_length, true);
  if (ledger.partial_file() && !verdict.incomplete) short_by(covered, video_length.value_or(covered), true);
  verdict.corrupt_packets = ledger.corrupt_packets();
  verdict.skipped_data = ledger.skipped_data();
  return verdict;
}

}  // namespace quillmar
