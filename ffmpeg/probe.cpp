#include "ffmpeg/probe.hpp"

#include <string>

#include "base/duration.hpp"
#include "base/path_text.hpp"
#include "base/process.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace {

constexpr double kMinRate = 0.000001;

std::optional<double> rate_of(const std::string& line) {
  const std::size_t slash = line.find('/');
  if (slash == std::string::npos) return read_duration(line);
  const auto numerator = read_duration(line.substr(0, slash));
  const auto denominator = read_duration(line.substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

}  // namespace

double parse_fps_output(std::string_view output) {
  std::size_t begin = 0;
  while (begin <= output.size()) {
    std::size_t end = output.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = output.size();
    const std::string line = trim(output.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty()) continue;
    const auto rate = rate_of(line);
    if (rate && *rate > kMinRate) return *rate;
  }
  return 0;
}

double probe_fps(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                 const std::atomic<bool>* stop) {
  if (ffprobe.empty()) return 0;
  auto run = run_captured({path_bytes(ffprobe), "-v", "error", "-select_streams", "V:0", "-show_entries",
                           "stream=avg_frame_rate,r_frame_rate", "-of", "default=nk=1:nw=1", path_bytes(input_path)},
                          {stop, kProbeTimeLimit});
  if (!run || run->status != 0) return 0;
  if (!is_valid_utf8(run->out) || !is_valid_utf8(run->err)) return 0;
  return parse_fps_output(run->out);
}

}  // namespace quillmar
