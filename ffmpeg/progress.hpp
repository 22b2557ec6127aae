#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// What one line of ffmpeg's output says of how far a job has come: the
// input's "  Duration: 00:01:00.00, start: …" line, or a progress line
// ("frame=  150 … time=00:00:06.00 …", "size=N/A time=…").
struct ProgressLine {
  enum class Kind { other, duration, progress };
  Kind kind = Kind::other;
  std::optional<double> seconds;  // the duration or time; none for N/A
};

ProgressLine read_progress_line(std::string_view line);

// "124.5 / 7200 秒", or "124.5 秒" without a duration: how far a job came.
std::string reach_text(double done_seconds, std::optional<double> duration);

// One job's progress, fed its output line by line: the share of the input's
// duration done, never less than before; 0 before ffmpeg reports any, none
// when it reports progress without a known duration.
class JobProgress {
 public:
  // True when the share changed, or ffmpeg's first progress came.
  bool feed(std::string_view line);

  std::optional<double> fraction() const;
  // How far into the input ffmpeg has come, in seconds, and the input's
  // duration once known.
  double done_seconds() const { return done_; }
  std::optional<double> duration() const { return duration_; }
  // The duration, unless ffmpeg only estimated it from the bit rate.
  std::optional<double> trusted_duration() const { return estimated_ ? std::nullopt : duration_; }

 private:
  std::optional<double> duration_;
  double done_ = 0;
  bool progress_seen_ = false;
  bool estimated_ = false;
};

// Whether output that reaches `covered` seconds holds the whole of a source
// of `duration`: short by no more than COVERAGE_SLACK seconds or
// COVERAGE_SHARE of the duration, whichever is more. Audio and video often
// end a few hundred milliseconds apart, and a container may count a track
// that is not sliced.
inline constexpr double COVERAGE_SLACK = 1.0;
inline constexpr double COVERAGE_SHARE = 0.01;
bool covers_source(double covered, double duration);

}  // namespace quillmar
