/*
 * Finds the codecs and rotation that copy mode needs by running ffprobe and reading its sectioned
 * output. probe_stream_facts makes the call and parse_stream_facts walks the lines, gathering one
 * stream at a time and keeping the first fitting video and audio. mpegts_carries is a separate
 * lookup on a codec name.
 */
#include "ffmpeg/stream_facts.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/path_text.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

namespace quillmar {

StreamFacts parse_stream_facts(std::string_view output) {
  StreamFacts facts;
  bool have_video = false, have_audio = false;
  std::string codec, type;
  bool picture = false;
  int rotation = 0;
  std::size_t begin = 0;
  while (begin < output.size()) {
    std::size_t end = output.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = output.size();
    const std::string line = trim(output.substr(begin, end - begin));
    begin = end + 1;
    // Clears what the previous stream left, so a section without a rotation line counts as 0
    // rather than inheriting one.
    if (line == "[STREAM]") {
      codec.clear();
      type.clear();
      picture = false;
      rotation = 0;
    } else if (line == "[/STREAM]") {
      // The choice waits for the closing line because the cover picture flag and the rotation are
      // known only once the whole section is read.
      if (type == "video" && !picture && !have_video) {
        have_video = true;
        facts.video_codec = codec;
        facts.rotation = rotation;
      } else if (type == "audio" && !have_audio) {
        have_audio = true;
        facts.audio_codec = codec;
      }
    } else if (line.starts_with("codec_name=")) {
      codec = line.substr(11);
    } else if (line.starts_with("codec_type=")) {
      type = line.substr(11);
    } else if (line == "DISPOSITION:attached_pic=1") {
      picture = true;
    } else if (line.starts_with("rotation=")) {
      // Skips the 9 characters of "rotation=" and rounds to whole degrees: "-90.00" gives -90, and
      // text that is no number gives 0.
      rotation = static_cast<int>(std::lround(std::strtod(line.c_str() + 9, nullptr)));
    }
  }
  return facts;
}

std::optional<StreamFacts> probe_stream_facts(const std::filesystem::path& ffprobe,
                                              const std::filesystem::path& input_path) {
  if (ffprobe.empty()) return std::nullopt;
  auto run = run_captured({path_bytes(ffprobe), "-v", "error", "-show_entries",
                           "stream=codec_type,codec_name:stream_disposition=attached_pic:stream_side_data=rotation",
                           "-of", "default", path_bytes(input_path)});
  if (!run || run->status != 0) return std::nullopt;
  return parse_stream_facts(run->out);
}

// Compares exactly, so the name must be spelled in lower case as in the list; an empty name is not
// carried.
bool mpegts_carries(std::string_view codec) {
  static constexpr std::array<std::string_view, 13> kCarried{
      "h264", "hevc", "mpeg1video", "mpeg2video", "mpeg4",                            // video
      "aac",  "mp3",  "mp2",        "ac3",        "eac3",  "opus", "dts", "truehd"};  // audio
  for (const std::string_view c : kCarried)
    if (c == codec) return true;
  return false;
}

}  // namespace quillmar
