#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ffmpeg/log_level.hpp"
#include "ffmpeg/source_facts.hpp"

namespace quillmar {

// What ffmpeg says it read, decoded and wrote of one stream, from the
// accounting it prints at the end of a run (verbose level):
// "  Input stream #0:1 (audio): 2585 packets read (519563 bytes); 2139 frames decoded (…); ".
struct StreamCount {
  std::uint64_t packets = 0;
  std::optional<std::uint64_t> frames;  // decoded, or encoded for an output stream
};

// ffmpeg's account of one run, fed its tagged lines as they come. Untagged
// lines (the rest of an echoed name) are never read.
class RunLedger {
 public:
  void feed(const LeveledLine& line);

  bool summary_seen() const { return !read_.empty(); }
  // By the input's stream index, and by the output's.
  const std::map<int, StreamCount>& read() const { return read_; }
  const std::map<int, StreamCount>& muxed() const { return muxed_; }
  // The demuxer's word that the file ends before its own index does.
  bool partial_file() const { return partial_file_; }
  // "Error while decoding stream #0:1: …", by input stream.
  std::size_t decode_errors(int stream) const;
  // Packets the demuxer found corrupt, and the places where it lost the
  // stream and skipped data to find it again.
  std::size_t corrupt_packets() const { return corrupt_packets_; }
  std::size_t skipped_data() const { return skipped_data_; }
  // Every line of damage so far, of any kind: where the count grows while
  // ffmpeg runs, the job has come to the damage.
  std::size_t damage_lines() const { return damage_lines_; }
  // "Estimating duration from bitrate": the stated length is a guess.
  bool duration_estimated() const { return duration_estimated_; }
  // ffmpeg's first error, as the log shows it; empty when none.
  const std::string& first_error() const { return first_error_; }

 private:
  enum class Section { none, input, output };
  Section section_ = Section::none;
  std::map<int, StreamCount> read_;
  std::map<int, StreamCount> muxed_;
  std::map<int, std::size_t> decode_errors_;
  std::size_t corrupt_packets_ = 0;
  std::size_t skipped_data_ = 0;
  std::size_t damage_lines_ = 0;
  bool partial_file_ = false;
  bool duration_estimated_ = false;
  std::string first_error_;
};

// Where in the source a run met damage, in seconds, no earlier than `first`
// and no later than `last`.
struct DamagePlace {
  bool seen = false;
  double first = 0;
  double last = 0;
};

// Brackets the damage between ffmpeg's progress reports, fed in the order
// ffmpeg printed them: its progress is the output's time, never ahead of
// what it reads, so the report before the first line of damage is a bound
// before it; the report after the last one, plus the output's lag behind the
// input, a bound after it. ffmpeg reports twice a second of its own time,
// which a fast run spreads over many seconds of the source.
class DamageBracket {
 public:
  static constexpr double OUTPUT_LAG = 2.0;  // seconds: the encoder's delay and the muxer's interleaving
  void met(double progress);
  void progressed(double progress);
  // With the run's last progress for damage no report followed.
  DamagePlace place(double final_progress) const;

 private:
  DamagePlace place_;
  bool awaiting_report_ = false;
};

// How far the source was sliced against how long it is, in seconds.
struct Shortfall {
  double reached = 0;
  double length = 0;
};

// What the ledger shows of one finished run (ffmpeg exited 0).
struct RunVerdict {
  // Not all of the source was read: a cut download, a crashed recording.
  std::optional<Shortfall> incomplete;
  // Damage inside: in strict mode what decoding lost; the packets the
  // demuxer found corrupt.
  std::uint64_t video_frames_lost = 0;
  double audio_seconds_lost = 0;
  std::size_t corrupt_packets = 0;
  // Places where the demuxer skipped data: copied, the picture and sound
  // jump there and players stall, so a copy job fails.
  std::size_t skipped_data = 0;
  bool damaged() const {
    return video_frames_lost > 0 || audio_seconds_lost > 0 || corrupt_packets > 0 || skipped_data > 0;
  }
};

// How much the video's output may fall short of its stated length: less
// than a segment of any sense, more than the last frame's length.
inline constexpr double LENGTH_SLACK = 0.5;

// Judges a run stream by stream for the streams it sliced (`sliced`: input
// stream indices; a track that is not sliced does not count), each against
// its own length, start times left out: every frame the container declares
// must have been read; the video's output (`covered` seconds, from the
// playlist or ffmpeg's last time) must reach its stated length; and ffmpeg
// must not have said that the file ends early.
RunVerdict judge_run(const SourceFacts& source, const RunLedger& ledger, const std::vector<int>& sliced, double covered,
                     bool strict);

}  // namespace quillmar
