#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillmar {

// "[mpegts @ 0x…] Stream 0, codec vp9, is muxed as a private data stream …":
// ffmpeg's MPEG-TS muxer cannot carry the codec and writes a data stream that
// no player plays. The codec's name, when the line says so.
std::optional<std::string> private_stream_codec(std::string_view line);

// "displaymatrix: rotation of -90.00 degrees": the degrees, rounded.
std::optional<int> displaymatrix_rotation(std::string_view line);

// One stream of the input as ffmpeg describes it:
// "  Stream #0:1[0x2](eng): Audio: ac3 (AC-3 / 0x332D4341), 48000 Hz, …".
struct InputStream {
  std::string id;    // "0:1"
  std::string kind;  // Video, Audio, Subtitle, Data, Attachment
  std::string codec;
  std::string pix_fmt;  // video only, without its "(tv, progressive)"
  bool attached_pic = false;
};
std::optional<InputStream> read_input_stream(std::string_view line);

// What ffmpeg's own output says of a job, fed line by line as the job reads
// it, so no second process has to ask.
class OutputFacts {
 public:
  void feed(std::string_view line);

  // The first codec the MPEG-TS muxer wrote as private data.
  const std::optional<std::string>& uncarried_codec() const { return uncarried_; }
  // The rotation of the video stream the command maps (the input's first
  // video stream that is not a cover picture), once its block has been read.
  std::optional<int> rotation() const { return rotation_; }

  // Once ffmpeg has printed its stream mapping: the input's streams that
  // were sliced, and those that were not.
  std::vector<InputStream> mapped() const;
  std::vector<InputStream> left_out() const;

 private:
  enum class Section { before, input, output, mapping, after };
  Section section_ = Section::before;
  bool video_seen_ = false;
  bool in_mapped_video_ = false;
  bool mapping_known_ = false;
  std::optional<std::string> uncarried_;
  std::optional<int> rotation_;
  std::vector<InputStream> streams_;
  std::unordered_set<std::string> mapped_ids_;
};

}  // namespace quillmar
