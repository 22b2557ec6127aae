#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// What copy mode needs to know of an input: the codecs of the streams the
// slicing command picks (the first video stream that is not a cover picture,
// the first audio stream) and the video's display rotation in degrees.
struct StreamFacts {
  std::string video_codec;  // empty: none
  std::string audio_codec;  // empty: none
  int rotation = 0;
};

// Reads ffprobe's "-of default" sections ([STREAM] … [/STREAM]).
StreamFacts parse_stream_facts(std::string_view output);

// One ffprobe run; nothing when ffprobe is missing or fails.
std::optional<StreamFacts> probe_stream_facts(const std::filesystem::path& ffprobe,
                                              const std::filesystem::path& input_path);

using StreamProbe =
    std::function<std::optional<StreamFacts>(const std::filesystem::path&, const std::filesystem::path&)>;

// Whether a stream copy into MPEG-TS keeps this codec; any other is silently
// turned into a data stream that no player plays. Checked against ffmpeg's
// MPEG-TS muxer.
bool mpegts_carries(std::string_view codec);

}  // namespace quillmar
