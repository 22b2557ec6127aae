#include "ffmpeg/frame_rate.hpp"

#include <algorithm>
#include <string>

#include "base/duration.hpp"
#include "base/os/process.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "ffmpeg/probe.hpp"

namespace quillmar {

namespace {

// A frame's time is read to the microsecond; a second of 30 frames from one
// at 0 s ends just before the one at 1 s.
constexpr double WINDOW = 1.0 - 0.0005;

// More than this faster somewhere: a rate the stated one would drop frames of.
constexpr double RATE_SLACK = 1.0;

}  // namespace

std::optional<double> peak_rate(std::vector<double> times) {
  if (times.size() < 2) return std::nullopt;
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (times.size() < 2) return std::nullopt;
  // Shorter than a second: its frames over its length.
  if (times.back() - times.front() < WINDOW)
    return static_cast<double>(times.size() - 1) / (times.back() - times.front());
  std::size_t most = 0;
  for (std::size_t first = 0, last = 0; first < times.size(); ++first) {
    while (last < times.size() && times[last] - times[first] < WINDOW) ++last;
    most = std::max(most, last - first);
  }
  return static_cast<double>(most);
}

double strict_rate(double stated, std::optional<double> peak) {
  double rate = stated;
  if (peak && *peak > stated + RATE_SLACK) rate = *peak;
  return std::min(rate, MAX_WEB_RATE);
}

std::vector<double> parse_frame_times(std::string_view csv) {
  std::vector<double> times;
  std::size_t begin = 0;
  while (begin < csv.size()) {
    std::size_t end = csv.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = csv.size();
    // A packet without a time prints an empty field ("N/A" with some writers).
    std::string field = trim(csv.substr(begin, end - begin));
    begin = end + 1;
    if (const std::size_t comma = field.find(','); comma != std::string::npos) field.resize(comma);
    if (const auto time = read_duration(field)) times.push_back(*time);
  }
  return times;
}

std::optional<double> probe_peak_rate(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                                      const std::atomic<bool>* stop) {
  if (ffprobe.empty()) return std::nullopt;
  auto run = run_captured({path_bytes(ffprobe), "-v", "error", "-select_streams", "V:0", "-show_entries",
                           "packet=pts_time", "-of", "csv=p=0", path_bytes(input_path)},
                          {stop, PROBE_TIME_LIMIT});
  if (!run || run->status != 0) return std::nullopt;
  return peak_rate(parse_frame_times(run->out));
}

}  // namespace quillmar
