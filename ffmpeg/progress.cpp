/*
 * Reads the times in ffmpeg's output and keeps how far a job has come. read_progress_line sorts a
 * line into duration, progress or other and reads its clock. JobProgress::feed takes over the
 * first usable duration, moves done_ only forward, and returns true for that duration, for the
 * first progress line and for each advance. fraction relates the two, while covers_source and
 * reach_text work on plain seconds.
 */
#include "ffmpeg/progress.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace quillmar {

namespace {

std::string_view after_spaces(std::string_view text) {
  // Text of nothing but spaces gives npos, at which substr would throw; the min turns it into an
  // empty view.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// [-]H…H:MM:SS[.ff], as ffmpeg writes times; a negative time is no progress.
std::optional<double> read_clock(std::string_view text) {
  bool negative = false;
  if (text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  std::uint64_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parts[i]);
    // "N/A" fails here and gives no time. The parts are unsigned, so a second minus sign fails as
    // well.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (i < 2) {
      if (!text.starts_with(':')) return std::nullopt;
      text.remove_prefix(1);
    }
  }
  // Hours have no such limit: "100:00:01" is a valid time.
  if (parts[1] > 59 || parts[2] > 59) return std::nullopt;
  // "00:01:02.50" gives 62 here, and the digits after the point add 0.5 and 0.
  double seconds = static_cast<double>(parts[0]) * 3600 + static_cast<double>(parts[1] * 60 + parts[2]);
  if (text.starts_with('.')) {
    double scale = 0.1;
    for (text.remove_prefix(1); !text.empty() && text[0] >= '0' && text[0] <= '9'; text.remove_prefix(1)) {
      seconds += (text[0] - '0') * scale;
      scale /= 10;
    }
  }
  // A negative time is still a time that was read: it gives 0, not none.
  return negative ? 0.0 : seconds;
}

// The value after "key=", with the spaces ffmpeg pads it with.
std::optional<std::string_view> field(std::string_view line, std::string_view key) {
  // The key must start the line or follow a space, so "time=" at the end of a longer key is passed
  // over and the search goes on.
  for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1))
    if (at == 0 || line[at - 1] == ' ') return after_spaces(line.substr(at + key.size()));
  return std::nullopt;
}

// One decimal, without a trailing ".0".
std::string seconds_text(double seconds) {
  // to_string writes six decimals: 12.34 is rounded to "12.300000" and cut to "12.3", while 12
  // becomes "12.0" and then "12".
  std::string text = std::to_string(std::round(seconds * 10) / 10);
  text.erase(text.find('.') + 2);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

}  // namespace

std::string reach_text(double done_seconds, std::optional<double> duration) {
  std::string text = seconds_text(done_seconds);
  if (duration) text += " / " + seconds_text(*duration);
  return text + " 秒";
}

ProgressLine read_progress_line(std::string_view line) {
  ProgressLine read;
  const std::string_view text = after_spaces(line);
  if (text.starts_with("Duration: ")) {
    read.kind = ProgressLine::Kind::duration;
    read.seconds = read_clock(text.substr(10));
    return read;
  }
  if (!text.starts_with("frame=") && !text.starts_with("size=")) return read;
  const auto time = field(text, "time=");
  if (!time) return read;
  read.kind = ProgressLine::Kind::progress;
  // With "time=N/A" the line still counts as progress but carries no seconds, so feed notes that
  // progress was seen and leaves done_ alone.
  read.seconds = read_clock(*time);
  return read;
}

bool covers_source(double covered, double duration) {
  // The larger of the two allowances applies, so the share takes over once the source is long
  // enough for it to exceed the fixed slack.
  return covered >= duration - std::max(COVERAGE_SLACK, duration * COVERAGE_SHARE);
}

bool JobProgress::feed(std::string_view line) {
  const ProgressLine read = read_progress_line(line);
  switch (read.kind) {
    case ProgressLine::Kind::other:
      // "[mov,mp4,… @ 0x…] Estimating duration from bitrate, this may be inaccurate"
      if (!duration_ && line.find("Estimating duration from bitrate") != std::string_view::npos) estimated_ = true;
      return false;
    case ProgressLine::Kind::duration:
      // Only the input's duration counts; the first one seen is the input's.
      if (duration_ || !read.seconds || *read.seconds <= 0) return false;
      duration_ = read.seconds;
      return true;
    case ProgressLine::Kind::progress: {
      const bool first = !progress_seen_;
      progress_seen_ = true;
      // A time that repeats or falls back is ignored, so the fraction cannot shrink.
      const bool moved = read.seconds && *read.seconds > done_;
      if (moved) done_ = *read.seconds;
      return first || moved;
    }
  }
  return false;
}

std::optional<double> JobProgress::fraction() const {
  // Without a duration the answer is 0 before the first progress line and none after it, when work
  // is under way but its share is unknown.
  if (!duration_) return progress_seen_ ? std::nullopt : std::optional(0.0);
  // feed accepts only durations above 0, so the division is defined; the cap holds where ffmpeg's
  // time runs past the stated duration.
  return std::min(1.0, done_ / *duration_);
}

}  // namespace quillmar
