/*
 * Asks ffprobe about a video stream and turns its "key=value" text into VideoFacts. probe_video
 * runs ffprobe, passes the output to parse_video_facts and, if that found anything, has
 * probe_peak_rate run ffprobe again for the frame times. A failed first run gives default facts; a
 * failed second one leaves only peak_fps empty. shown_size then works from the stored size and
 * rotation.
 */
#include "ffmpeg/probe.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/duration.hpp"
#include "base/os/process.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "ffmpeg/frame_rate.hpp"

namespace quillmar {

namespace {

constexpr double MIN_RATE = 0.000001;

// "30000/1001" gives about 29.97. A zero denominator, as in "0/0", gives none instead of a
// division by zero.
std::optional<double> rate_of(const std::string& value) {
  const std::size_t slash = value.find('/');
  if (slash == std::string::npos) return read_duration(value);
  const auto numerator = read_duration(value.substr(0, slash));
  const auto denominator = read_duration(value.substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

// The whole text must be a positive number that fits an int: "1280" gives 1280, while "N/A",
// "1280x" and "-5" give 0, the value for an unknown size.
int size_of(const std::string& value) {
  int size = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
  return ec == std::errc() && end == value.data() + value.size() && size > 0 ? size : 0;
}

}  // namespace

VideoFacts parse_video_facts(std::string_view output) {
  VideoFacts facts;
  std::size_t begin = 0;
  while (begin < output.size()) {
    std::size_t end = output.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = output.size();
    const std::string line = trim(output.substr(begin, end - begin));
    // After CR LF the next round starts at the LF and reads an empty line, which has no '=' and is
    // skipped.
    begin = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = trim(line.substr(equals + 1));
    // Any "key=value" line counts, even one whose key is not used below.
    facts.known = true;
    if (key == "r_frame_rate" || key == "avg_frame_rate") {
      // fps is still 0 until a usable rate has been read, so a later one cannot replace it.
      if (const auto rate = rate_of(value); facts.fps == 0 && rate && *rate > MIN_RATE) facts.fps = *rate;
    } else if (key == "width") {
      facts.width = size_of(value);
    } else if (key == "height") {
      facts.height = size_of(value);
    } else if (key == "rotation") {
      double degrees = 0;
      const auto read = std::from_chars(value.data(), value.data() + value.size(), degrees);
      // Checked before the rounding, since a value that is not finite or is too large has no int
      // to become.
      if (read.ec == std::errc() && std::isfinite(degrees) && std::fabs(degrees) < 1e6)
        facts.rotation = static_cast<int>(std::lround(degrees));
    } else if (key == "pix_fmt") {
      facts.pix_fmt = value;
    } else if (key == "field_order") {
      facts.field_order = value;
    } else if (key == "color_range") {
      facts.color_range = value;
    } else if (key == "color_space") {
      facts.color_space = value;
    } else if (key == "color_transfer") {
      facts.color_transfer = value;
    } else if (key == "color_primaries") {
      facts.color_primaries = value;
    }
  }
  return facts;
}

PictureSize shown_size(const VideoFacts& facts) {
  // The remainder keeps its sign in C++, hence the added 180: -90 gives -90, then 90, and counts
  // as turned, as 270 does; 180 gives 0 and does not.
  const bool turned = ((facts.rotation % 180) + 180) % 180 == 90;
  return turned ? PictureSize{facts.height, facts.width} : PictureSize{facts.width, facts.height};
}

VideoFacts probe_video(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                       const std::atomic<bool>* stop) {
  if (ffprobe.empty()) return {};
  static constexpr const char* ENTRIES =
      "stream=avg_frame_rate,r_frame_rate,width,height,pix_fmt,field_order,color_range,color_space,color_transfer,"
      "color_primaries:stream_side_data=rotation";
  auto run = run_captured({path_bytes(ffprobe), "-v", "error", "-select_streams", "V:0", "-show_entries", ENTRIES,
                           "-of", "default=nw=1", path_bytes(input_path)},
                          {stop, PROBE_TIME_LIMIT});
  if (!run || run->status != 0) return {};
  // Ill-formed UTF-8 in either output discards the whole answer, so the text fields hold only
  // valid UTF-8.
  if (!is_valid_utf8(run->out) || !is_valid_utf8(run->err)) return {};
  VideoFacts facts = parse_video_facts(run->out);
  if (facts.known) facts.peak_fps = probe_peak_rate(ffprobe, input_path, stop);
  return facts;
}

}  // namespace quillmar
