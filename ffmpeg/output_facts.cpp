#include "ffmpeg/output_facts.hpp"

#include <cmath>
#include <cstdlib>

#include "base/text.hpp"

namespace quillmar {

std::optional<std::string> private_stream_codec(std::string_view line) {
  static constexpr std::string_view kMuxer = "[mpegts @ ";
  static constexpr std::string_view kCodec = ", codec ";
  static constexpr std::string_view kPrivate = ", is muxed as a private data stream";
  const std::size_t muxer = line.find(kMuxer);
  if (muxer == std::string_view::npos) return std::nullopt;
  const std::size_t codec = line.find(kCodec, muxer);
  if (codec == std::string_view::npos) return std::nullopt;
  const std::size_t name = codec + kCodec.size();
  const std::size_t end = line.find(kPrivate, name);
  if (end == std::string_view::npos || end == name) return std::nullopt;
  if (line.substr(muxer, codec - muxer).find("] Stream ") == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(name, end - name));
}

std::optional<int> displaymatrix_rotation(std::string_view line) {
  static constexpr std::string_view kRotation = "displaymatrix: rotation of ";
  const std::size_t at = line.find(kRotation);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string number(line.substr(at + kRotation.size()));
  char* end = nullptr;
  const double degrees = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || !std::isfinite(degrees) || std::fabs(degrees) > 1e6) return std::nullopt;
  return static_cast<int>(std::lround(degrees));
}

void OutputFacts::feed(std::string_view line) {
  if (!uncarried_) uncarried_ = private_stream_codec(line);
  if (section_ == Section::after) return;
  const std::string text = trim(line);
  if (text.starts_with("Input #")) {
    section_ = Section::input;
  } else if (text.starts_with("Output #") || text.starts_with("Stream mapping:")) {
    section_ = Section::after;
  } else if (section_ == Section::input && text.starts_with("Stream #")) {
    const bool video = text.find(": Video: ") != std::string::npos;
    in_mapped_video_ = video && !video_seen_ && text.find("(attached pic)") == std::string::npos;
    video_seen_ = video_seen_ || in_mapped_video_;
  } else if (section_ == Section::input && in_mapped_video_) {
    if (const auto degrees = displaymatrix_rotation(text)) rotation_ = degrees;
  }
}

}  // namespace quillmar
