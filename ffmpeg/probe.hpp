#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// What strict slicing needs to know of the input's first video stream, from
// one ffprobe call.
struct VideoFacts {
  bool known = false;              // ffprobe described the stream
  double fps = 0;                  // the first usable rate, or 0
  std::optional<double> peak_fps;  // the most frames it shows in a second (frame_rate)
  int width = 0;
  int height = 0;
  int rotation = 0;  // degrees the player turns the picture by (a phone's -90)
  std::string pix_fmt;
  std::string field_order;
  std::string color_range;
  std::string color_space;
  std::string color_transfer;
  std::string color_primaries;
};

// ffprobe's "key=value" lines for one stream. The rate is the first usable
// one of r_frame_rate and avg_frame_rate in the order printed ("num/den" or
// a plain number).
VideoFacts parse_video_facts(std::string_view output);

// The picture as players show it, turned by its rotation: ffmpeg turns it
// so when it encodes.
struct PictureSize {
  int width = 0;
  int height = 0;
};
PictureSize shown_size(const VideoFacts& facts);

// Asks ffprobe about the input's first video stream, and then for its frame
// times (probe_peak_rate); every failure gives facts that are not known and
// a rate of 0. The probe ends when `stop` is
// set or after PROBE_TIME_LIMIT, so that an input that blocks can never hang
// a batch.
inline constexpr std::chrono::seconds PROBE_TIME_LIMIT{30};
VideoFacts probe_video(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                       const std::atomic<bool>* stop = nullptr);

using VideoProbe = std::function<VideoFacts(const std::filesystem::path&, const std::filesystem::path&)>;

}  // namespace quillmar
