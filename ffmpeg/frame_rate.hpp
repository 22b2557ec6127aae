#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmar {

// The most frames a source shows in any one second: a recording joined from
// parts of 10 and 30 frames a second runs at 30 where it is fastest, however
// its header states 10. `times` are the frames' presentation times, in any
// order. None with fewer than two frames.
std::optional<double> peak_rate(std::vector<double> times);

// The constant rate strict slicing writes, so that no frame of the source
// is dropped where it runs fastest: the stated rate, unless the source runs
// more than a frame a second faster somewhere, then that; never above
// MAX_WEB_RATE (Apple's limit for HLS). 0 when neither is known.
inline constexpr double MAX_WEB_RATE = 60;
double strict_rate(double stated, std::optional<double> peak);

// ffprobe's `-show_entries packet=pts_time -of csv=p=0` for one stream.
std::vector<double> parse_frame_times(std::string_view csv);

// Reads the first video stream's frame times by demuxing the whole file
// (nothing is decoded); none on any failure, when `stop` is set or after
// PROBE_TIME_LIMIT.
std::optional<double> probe_peak_rate(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                                      const std::atomic<bool>* stop = nullptr);

}  // namespace quillmar
