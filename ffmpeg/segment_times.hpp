#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmar {

// Where a segment's media starts and ends on the source's clock, in seconds,
// read from the container's timestamps without decoding anything. `start`
// and `end` are the video's (without video, the first track's): its first
// presented frame and the end of its last. `media_start` and `media_end`
// reach over every track, for sound that starts before the picture or goes
// on after it.
struct MediaSpan {
  double start = 0;
  double end = 0;
  // When the first frame in decoding order, the key frame the segment was
  // cut at, is shown: after `start` where frames that lead it (open GOPs)
  // are shown first.
  double key = 0;
  double media_start = 0;
  double media_end = 0;
  // fMP4: where the video's decoding starts and ends, which a pause in the
  // picture never breaks.
  std::optional<double> decode_start;
  std::optional<double> decode_end;
  // fMP4: the longest time within the span that no video frame covers, each
  // frame lasting its sample's duration, as a browser's buffer holds it.
  double hole = 0;

  // This span followed by a later part of the same segment.
  MediaSpan then(const MediaSpan& later) const;
};

// MPEG-TS, from a segment's first and last bytes (whole 188-byte packets;
// `tail` starts on a packet boundary). The start is the first timestamp of
// the video stream the program map names (of any stream without one). The
// video's end is its latest timestamp in the tail plus its frame interval
// there; AAC's end counts the samples of its last ADTS frames, other
// sound's the spacing of its last two PES packets. None when the start or
// the video's end is missing. `holds`, when given, is told how much each
// end holds: frames are stored out of order, so the latest is known once the
// tail holds a few, and a stream's start or end once that end holds it.
struct SpanHolds {
  std::size_t video_frames = 0;        // timestamped, in the tail
  bool every_stream_at_start = false;  // of the program map, in the head
  bool every_stream_at_end = false;    // in the tail
};
std::optional<MediaSpan> mpegts_span(std::string_view head, std::string_view tail, SpanHolds* holds = nullptr);

// A recording cut off mid-packet ends in a partial frame, which players
// fail to decode. From its first bytes (the program map) and its last whole
// packets (`tail`, which starts at byte `tail_at` of the file, a multiple of
// 188): the offset of the packet where the video's last frame starts, so
// that everything before it is whole. None when the tail holds no start of
// a video frame.
std::optional<std::uint64_t> mpegts_last_frame_at(std::string_view head, std::string_view tail, std::uint64_t tail_at);

// Fragmented MP4: what the init segment says of each track's clock.
struct TrackClock {
  std::uint32_t track_id = 0;
  std::uint32_t timescale = 0;
  std::uint32_t default_duration = 0;  // the movie's trex, for fragments that give none
  bool video = false;
  // The edit list's shift of the track's media on the presentation's
  // timeline, in seconds: an empty edit delays it, a media time (an AAC
  // encoder's priming, B-frames' delay) starts it later into the media.
  double shift = 0;
};
std::vector<TrackClock> fmp4_tracks(std::string_view init);

// What a rendition's segments say of themselves for a playlist that lists
// key frames alone and for the codec a player must have.
// MPEG-TS: where the segment's first video frame ends (the packet that
// starts the next one, else the end of `data`), so that the bytes before
// hold the program tables and the key frame; none without a video frame.
std::optional<std::uint64_t> mpegts_first_frame_end(std::string_view data);
// fMP4: where a media segment's first video sample ends, from its first
// movie fragment; none when the fragment does not say.
std::optional<std::uint64_t> fmp4_first_frame_end(std::string_view segment, const std::vector<TrackClock>& tracks);
// H.264's profile, constraint flags and level as RFC 6381 writes them
// ("avc1.64001f"): from the sequence parameter set of an MPEG-TS
// segment's video, or from an fMP4 init segment's avcC box.
std::optional<std::string> mpegts_avc_codec(std::string_view data);
std::optional<std::string> fmp4_avc_codec(std::string_view init);

// One movie fragment (a moof box's payload): when the video track's samples
// (the first track's, without video) are presented and decoded, and where
// every track's are presented, from each track's decode time, sample
// durations and composition offsets; none when the fragment does not say.
std::optional<MediaSpan> fmp4_fragment_span(std::string_view moof, const std::vector<TrackClock>& tracks);

// The durations a playlist gives its segments, measured from their spans:
// each from its first presented frame to the next one's, the first from
// its earliest sound or picture, the last to the end of its last frame or
// sound, whichever is later. Empty when the spans are not all known or are
// out of order.
std::vector<double> true_durations(const std::vector<std::optional<MediaSpan>>& spans);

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
