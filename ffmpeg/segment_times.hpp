#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmar {

// Where a segment's media starts and ends on the source's clock, in seconds,
// read from the container's timestamps without decoding anything.
struct MediaSpan {
  double start = 0;
  double end = 0;
};

// MPEG-TS, from a segment's first and last bytes (whole 188-byte packets;
// `tail` starts on a packet boundary): the start is the first timestamp of
// the video stream the program map names (of any stream without one), the
// end the latest timestamp in the tail, which is where the last frame
// starts. None when either is missing. `tail_frames`, when given, is set to
// the number of that stream's timestamped frames the tail holds: frames
// are stored out of order, so the latest is known once the tail holds a few.
std::optional<MediaSpan> mpegts_span(std::string_view head, std::string_view tail, std::size_t* tail_frames = nullptr);

// Fragmented MP4: what the init segment says of each track's clock.
struct TrackClock {
  std::uint32_t track_id = 0;
  std::uint32_t timescale = 0;
  std::uint32_t default_duration = 0;  // the movie's trex, for fragments that give none
  bool video = false;
};
std::vector<TrackClock> fmp4_tracks(std::string_view init);

// One movie fragment (a moof box's payload): when the video track's samples
// (the first track's, without video) are presented, from the fragment's
// decode time, the sample durations and composition offsets; none when the
// fragment does not say.
std::optional<MediaSpan> fmp4_fragment_span(std::string_view moof, const std::vector<TrackClock>& tracks);

// The durations a playlist should give its segments, from their spans: each
// up to where the next one starts, the last to its end. Where ffmpeg's
// `written` durations agree within DURATION_SLACK they stand, and so does a
// longer one for the last segment when its end is only the last frame's
// start (`last_end_exact` false: MPEG-TS). Empty when the spans are not all
// known or in order.
inline constexpr double DURATION_SLACK = 0.25;
std::vector<double> true_durations(const std::vector<double>& written,
                                   const std::vector<std::optional<MediaSpan>>& spans, bool last_end_exact);

// The top-level box that starts at `data`: its type and whole size, or none
// when fewer than its header's bytes are there. A size of 0 (to the end of
// the file) comes back as 0.
struct BoxHeader {
  std::uint32_t type = 0;
  std::uint64_t size = 0;
  std::uint32_t header_size = 8;
};
std::optional<BoxHeader> read_box_header(std::string_view data);

constexpr std::uint32_t box_type(const char (&name)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

}  // namespace quillmar
