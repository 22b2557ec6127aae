/*
 * Works out, from the bytes of MPEG-TS and fragmented MP4 segments, when their pictures and sound
 * start and end, where a frame's bytes begin or stop, and which H.264 codec string they carry. The
 * TS functions first find the streams through the program tables in the head, then read PES
 * timestamps. For MP4, fmp4_tracks turns the init segment into track clocks, which
 * fmp4_fragment_span and fmp4_first_frame_end need to read a fragment. Either way the times come
 * out as a MediaSpan in seconds, and true_durations turns a row of spans into segment lengths.
 * Input that cannot be read gives an empty result, not an error.
 */
#include "ffmpeg/segment_times.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace quillmar {

namespace {

constexpr std::size_t TS_PACKET = 188;
constexpr double TS_CLOCK = 90000.0;
// PTS values have 33 bits, so at 90 kHz the clock starts again at 0 after about 26.5 hours.
constexpr std::uint64_t TS_WRAP = 1ULL << 33;

// The cast to unsigned char matters: where char is signed, a byte such as 0x80 would otherwise
// widen to a huge number and spoil the shifts. There is no range check, so the length must be
// tested before calling this or the readers below.
std::uint32_t byte_at(std::string_view data, std::size_t at) { return static_cast<unsigned char>(data[at]); }

std::uint32_t be32(std::string_view data, std::size_t at) {
  return byte_at(data, at) << 24 | byte_at(data, at + 1) << 16 | byte_at(data, at + 2) << 8 | byte_at(data, at + 3);
}

std::uint64_t be64(std::string_view data, std::size_t at) {
  return static_cast<std::uint64_t>(be32(data, at)) << 32 | be32(data, at + 4);
}

// Calls `visit(pid, payload, unit_start)` for each packet's payload.
void each_ts_payload(std::string_view data, const std::function<bool(std::uint32_t, std::string_view, bool)>& visit) {
  // The step stays at 188 bytes even past a packet without its sync byte, so `data` has to begin
  // on a packet boundary. An incomplete packet at the end is ignored.
  for (std::size_t at = 0; at + TS_PACKET <= data.size(); at += TS_PACKET) {
    const std::string_view packet = data.substr(at, TS_PACKET);
    if (byte_at(packet, 0) != 0x47) continue;
    const std::uint32_t pid = (byte_at(packet, 1) & 0x1f) << 8 | byte_at(packet, 2);
    const bool unit_start = (byte_at(packet, 1) & 0x40) != 0;
    const std::uint32_t control = byte_at(packet, 3) >> 4 & 3;
    // Bit 0 of the control field says that a payload is present, bit 1 that an adaptation field
    // comes first. That field's length byte does not count itself, hence the extra 1 below.
    if ((control & 1) == 0) continue;
    std::size_t offset = 4;
    if (control & 2) offset += 1 + byte_at(packet, 4);
    if (offset >= TS_PACKET) continue;
    // A visitor that has what it needs returns false to end the walk.
    if (!visit(pid, packet.substr(offset), unit_start)) return;
  }
}

// A PES header's presentation time, in 90 kHz ticks.
std::optional<std::uint64_t> pes_pts(std::string_view payload) {
  // The fixed PES header takes 9 bytes and the timestamp the next 5, so 14 bytes must be there
  // before any of them is read. They have to lie in the packet that starts the unit, as only that
  // payload is passed in.
  if (payload.size() < 14 || payload[0] != 0 || payload[1] != 0 || payload[2] != 1) return std::nullopt;
  if ((byte_at(payload, 7) & 0x80) == 0) return std::nullopt;
  const std::string_view p = payload.substr(9, 5);
  // The 33 bits are spread over five bytes as 3, 8, 7, 8 and 7, with marker bits between them that
  // the shifts drop.
  return static_cast<std::uint64_t>(byte_at(p, 0) >> 1 & 7) << 30 | static_cast<std::uint64_t>(byte_at(p, 1)) << 22 |
         static_cast<std::uint64_t>(byte_at(p, 2) >> 1) << 15 | static_cast<std::uint64_t>(byte_at(p, 3)) << 7 |
         byte_at(p, 4) >> 1;
}

// A PSI section's body after the pointer field: table id onwards.
std::string_view psi_section(std::string_view payload) {
  if (payload.empty()) return {};
  const std::size_t pointer = byte_at(payload, 0);
  if (1 + pointer + 3 > payload.size()) return {};
  const std::string_view section = payload.substr(1 + pointer);
  // The length counts the bytes after the first three, so the section spans 3 + length. A section
  // that goes on in a later packet is cut to what this payload holds.
  const std::size_t length = (byte_at(section, 1) & 0x0f) << 8 | byte_at(section, 2);
  return section.substr(0, std::min(section.size(), 3 + length));
}

bool is_video_stream_type(std::uint32_t type) {
  // MPEG-1/2, MPEG-4 part 2, H.264, HEVC, CAVS, VC-1.
  return type == 0x01 || type == 0x02 || type == 0x10 || type == 0x1b || type == 0x24 || type == 0x42 || type == 0xea;
}

constexpr std::uint32_t ADTS_AAC = 0x0f;

// The program map's elementary streams, PID to stream type, if the head
// holds one.
std::vector<std::pair<std::uint32_t, std::uint32_t>> program_streams(std::string_view head) {
  // The program map's PID is known only once the association table on PID 0 has been read, so a
  // map stored before that table is passed over and a later repeat is used.
  std::optional<std::uint32_t> pmt_pid;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> streams;
  each_ts_payload(head, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    if (!unit_start) return true;
    const std::string_view section = psi_section(payload);
    // Twelve bytes are the 8-byte table header and the 4-byte checksum at the end. With at least
    // that many, `size() - 4` cannot wrap below zero, and the loops stop short of the checksum.
    if (pid == 0 && !pmt_pid && section.size() >= 12 && byte_at(section, 0) == 0) {
      // Program entries: number, then PID; 0 is the network PID.
      for (std::size_t at = 8; at + 4 <= section.size() - 4; at += 4)
        if ((byte_at(section, at) << 8 | byte_at(section, at + 1)) != 0) {
          pmt_pid = (byte_at(section, at + 2) & 0x1f) << 8 | byte_at(section, at + 3);
          break;
        }
    } else if (pmt_pid && pid == *pmt_pid && section.size() >= 12 && byte_at(section, 0) == 2) {
      // The program's own descriptors lie between the header and the stream entries and vary in
      // length, so they are skipped by their stated size. Each stream entry is likewise 5 bytes
      // plus its descriptors.
      const std::size_t info = (byte_at(section, 10) & 0x0f) << 8 | byte_at(section, 11);
      for (std::size_t at = 12 + info; at + 5 <= section.size() - 4;) {
        const std::uint32_t type = byte_at(section, at);
        streams.emplace_back((byte_at(section, at + 1) & 0x1f) << 8 | byte_at(section, at + 2), type);
        at += 5 + ((byte_at(section, at + 3) & 0x0f) << 8 | byte_at(section, at + 4));
      }
      // The first map read settles the streams; later repeats would only add the same PIDs again.
      return false;
    }
    return true;
  });
  return streams;
}

// The samples in a run of ADTS frames and their rate; none when the bytes
// do not start with one.
std::optional<double> adts_seconds(std::string_view data) {
  static constexpr std::uint32_t RATES[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
  double seconds = 0;
  bool any = false;
  for (std::size_t at = 0; at + 7 <= data.size();) {
    // The mask checks the 12 sync bits and the two layer bits, which are 0 in ADTS, and lets the
    // MPEG version and checksum bits be either.
    if (byte_at(data, at) != 0xff || (byte_at(data, at + 1) & 0xf6) != 0xf0) break;
    const std::uint32_t rate_index = byte_at(data, at + 2) >> 2 & 0x0f;
    const std::size_t length =
        (byte_at(data, at + 3) & 3) << 11 | byte_at(data, at + 4) << 3 | byte_at(data, at + 5) >> 5;
    // A length under the 7-byte header cannot be a frame, and a length of 0 would keep the loop in
    // place forever.
    if (rate_index >= std::size(RATES) || length < 7) break;
    // A frame holds one to four blocks of 1024 samples, the field storing the number less one. One
    // block at 48000 Hz adds 1024 / 48000, about 0.0213 s. The frame counts in full even if its
    // end lies beyond `data`.
    seconds += 1024.0 * ((byte_at(data, at + 6) & 3) + 1) / RATES[rate_index];
    any = true;
    at += length;
  }
  if (!any) return std::nullopt;
  return seconds;
}

// The boxes directly inside `data`, each with its payload.
void each_box(std::string_view data, const std::function<void(std::uint32_t, std::string_view)>& visit) {
  while (const auto header = read_box_header(data)) {
    // A size of 0 means that the box runs to the end of its container. A size smaller than the
    // header or larger than what is left ends the walk, so visitors get only whole payloads.
    const std::uint64_t size = header->size == 0 ? data.size() : header->size;
    if (size < header->header_size || size > data.size()) return;
    visit(header->type, data.substr(header->header_size, static_cast<std::size_t>(size) - header->header_size));
    data.remove_prefix(static_cast<std::size_t>(size));
  }
}

}  // namespace

// Only the header has to be present: the size is returned as stored, 0 included, and callers must
// compare it with their data. A 32-bit size of 1 means that the real size follows as 64 bits,
// which makes the header 16 bytes long.
std::optional<BoxHeader> read_box_header(std::string_view data) {
  if (data.size() < 8) return std::nullopt;
  BoxHeader header{be32(data, 4), be32(data, 0), 8};
  if (header.size == 1) {
    if (data.size() < 16) return std::nullopt;
    header.size = be64(data, 8);
    header.header_size = 16;
  }
  return header;
}

// Joins this span with the one that follows it, so the order of the two matters: the start stays
// this one's, the end becomes the later one's. A decode time missing on one side is taken from the
// other.
MediaSpan MediaSpan::then(const MediaSpan& later) const {
  MediaSpan joined = *this;
  joined.end = later.end;
  joined.media_start = std::min(media_start, later.media_start);
  joined.media_end = std::max(media_end, later.media_end);
  if (!joined.decode_start) joined.decode_start = later.decode_start;
  if (later.decode_end) joined.decode_end = later.decode_end;
  // The gap between the two spans counts as a hole too: 0 to 4 s followed by 4.5 to 8 s gives at
  // least 0.5. Where they overlap the difference is negative and an existing hole of 0 or more
  // wins.
  joined.hole = std::max({hole, later.hole, later.start - end});
  return joined;
}

// The head supplies the stream list and the start times, the tail the end times, so both must
// begin on packet boundaries; they may overlap, as nothing is summed across them. Without a video
// stream in the map, the first stream found with a timestamp takes the video's place at each end.
std::optional<MediaSpan> mpegts_span(std::string_view head, std::string_view tail, SpanHolds* holds) {
  const auto streams = program_streams(head);
  const auto type_of = [&](std::uint32_t pid) -> std::optional<std::uint32_t> {
    for (const auto& [stream, type] : streams)
      if (stream == pid) return type;
    return std::nullopt;
  };
  std::optional<std::uint32_t> video;
  for (const auto& [pid, type] : streams)
    if (is_video_stream_type(type)) {
      video = pid;
      break;
    }
  // The video's first timestamp, and every stream's first: sound may start
  // before the picture and be stored after it.
  std::optional<std::uint64_t> first, earliest;
  // PIDs whose first timestamp has been taken. Later ones are ignored, so a stream's start is its
  // first stored timestamp, not its smallest.
  std::vector<std::uint32_t> started;
  each_ts_payload(head, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    if (!unit_start || std::find(started.begin(), started.end(), pid) != started.end()) return true;
    const auto pts = pes_pts(payload);
    if (!pts) return true;
    started.push_back(pid);
    earliest = std::min(earliest.value_or(*pts), *pts);
    if (!first && (!video || pid == *video)) first = pts;
    return true;
  });
  // This is set before the return for a missing start time, while the two fields for the tail are
  // filled only after it. With no streams in the map the answer is true, as all_of over nothing
  // is.
  if (holds)
    holds->every_stream_at_start = std::all_of(streams.begin(), streams.end(), [&](const auto& stream) {
      return std::find(started.begin(), started.end(), stream.first) != started.end();
    });
  if (!first) return std::nullopt;
  // A clock that wrapped within the segment counts on past the wrap.
  const auto unwrapped = [&](std::uint64_t pts) {
    // Only a drop of more than half the clock's range counts as a wrap. With a first timestamp of
    // 8589930000, a later 1000 becomes 8589935592, or 5592 ticks on. A frame shown slightly before
    // the first one keeps its value.
    return pts<*first&& * first - pts> TS_WRAP / 2 ? pts + TS_WRAP : pts;
  };

  // Each stream's timestamps in the tail and its last PES packet's payload.
  struct Stream {
    std::vector<std::uint64_t> times;
    std::string last;
  };
  std::vector<std::pair<std::uint32_t, Stream>> seen;
  const auto stream_of = [&](std::uint32_t pid) -> Stream& {
    for (auto& [id, stream] : seen)
      if (id == pid) return stream;
    return seen.emplace_back(pid, Stream{}).second;
  };
  each_ts_payload(tail, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    if (!unit_start) {
      // Continuation packets are kept only once the stream has had a timed packet start in the
      // tail; the rest of a PES packet begun before the tail has no header to read it by.
      for (auto& [id, stream] : seen)
        if (id == pid && !stream.last.empty()) stream.last.append(payload);
      return true;
    }
    const auto pts = pes_pts(payload);
    if (!pts) return true;
    Stream& stream = stream_of(pid);
    stream.times.push_back(unwrapped(*pts));
    stream.last.assign(payload);
    return true;
  });
  if (holds) {
    holds->video_frames = 0;
    holds->every_stream_at_end = std::all_of(streams.begin(), streams.end(), [&](const auto& stream) {
      return std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == stream.first; });
    });
  }
  std::optional<double> video_end;
  double media_end = 0;
  for (auto& [pid, stream] : seen) {
    // Frames are stored in decoding order, which differs from display order where there are
    // B-frames, so the times are sorted before the last one and the steps between them are taken.
    std::sort(stream.times.begin(), stream.times.end());
    const double last = static_cast<double>(stream.times.back()) / TS_CLOCK;
    // What the last packet lasts: a video frame's interval, AAC's samples,
    // or the spacing of the packets before it.
    double lasts = 0;
    const std::optional<std::uint32_t> type = type_of(pid);
    if (type == ADTS_AAC && stream.last.size() > 9) {
      // Byte 8 of a PES header is the length of its optional fields, so the ADTS data starts at 9
      // plus that.
      const std::size_t data = 9 + byte_at(stream.last, 8);
      if (data < stream.last.size()) lasts = adts_seconds(std::string_view(stream.last).substr(data)).value_or(0);
    }
    // Without a mapped video PID, the first stream seen in the tail stands in: once it has set
    // video_end, no other stream qualifies.
    const bool is_video = video ? pid == *video : !video_end;
    if (lasts == 0) {
      // The picture's shortest step, its frame interval; sound's last.
      std::uint64_t step = 0;
      // For video times of 0, 3600, 7200 and 18000 the step is 3600, or 0.04 s, and the pause
      // before the last frame does not stretch it. The sound rule would take the last gap, 10800.
      // Equal times are skipped, and a lone timestamp leaves the step at 0.
      for (std::size_t i = 1; i < stream.times.size(); ++i) {
        const std::uint64_t gap = stream.times[i] - stream.times[i - 1];
        if (gap > 0 && (step == 0 || !is_video || gap < step)) step = gap;
      }
      lasts = static_cast<double>(step) / TS_CLOCK;
    }
    if (is_video) {
      // This counts the timestamps found in the tail, not the frames of the whole segment.
      if (holds) holds->video_frames = stream.times.size();
      video_end = last + lasts;
    }
    media_end = std::max(media_end, last + lasts);
  }
  const double start = static_cast<double>(*first) / TS_CLOCK;
  // There is no span when the tail held no timed packet to end it, or when the end would come
  // before the start.
  if (!video_end || *video_end < start) return std::nullopt;
  return MediaSpan{start,
                   *video_end,
                   start,
                   static_cast<double>(std::min(*earliest, *first)) / TS_CLOCK,
                   std::max(media_end, *video_end),
                   std::nullopt,
                   std::nullopt,
                   0};
}

// Gives the place in the file of the packet that starts the last video frame in the tail.
// `tail_at` is the tail's own offset there: with 18800, a frame starting 376 bytes into the tail
// gives 19176.
std::optional<std::uint64_t> mpegts_last_frame_at(std::string_view head, std::string_view tail, std::uint64_t tail_at) {
  std::optional<std::uint32_t> video;
  for (const auto& [pid, type] : program_streams(head))
    if (is_video_stream_type(type)) {
      video = pid;
      break;
    }
  if (!video) return std::nullopt;
  std::optional<std::uint64_t> last;
  for (std::size_t at = 0; at + TS_PACKET <= tail.size(); at += TS_PACKET) {
    const std::string_view packet = tail.substr(at, TS_PACKET);
    if (byte_at(packet, 0) != 0x47 || (byte_at(packet, 1) & 0x40) == 0) continue;
    if (((byte_at(packet, 1) & 0x1f) << 8 | byte_at(packet, 2)) == *video) last = tail_at + at;
  }
  return last;
}

namespace {

std::optional<std::uint32_t> video_pid(std::string_view data) {
  for (const auto& [pid, type] : program_streams(data))
    if (is_video_stream_type(type)) return pid;
  return std::nullopt;
}

// Writes each byte as two lowercase hex digits, the form the codec string requires: 0x64, 0x00 and
// 0x1f give "avc1.64001f".
std::string avc_codec(std::uint32_t profile, std::uint32_t constraints, std::uint32_t level) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string codec = "avc1.";
  for (const std::uint32_t byte : {profile, constraints, level}) {
    codec += HEX[byte >> 4 & 15];
    codec += HEX[byte & 15];
  }
  return codec;
}

}  // namespace

std::optional<std::uint64_t> mpegts_first_frame_end(std::string_view data) {
  const auto video = video_pid(data);
  if (!video) return std::nullopt;
  bool in_frame = false;
  for (std::size_t at = 0; at + TS_PACKET <= data.size(); at += TS_PACKET) {
    const std::string_view packet = data.substr(at, TS_PACKET);
    if (byte_at(packet, 0) != 0x47 || (byte_at(packet, 1) & 0x40) == 0) continue;
    if (((byte_at(packet, 1) & 0x1f) << 8 | byte_at(packet, 2)) != *video) continue;
    // The second video unit start marks the end of the first frame, so packets of other streams
    // stored between the two are part of the range.
    if (in_frame) return at;
    in_frame = true;
  }
  if (!in_frame) return std::nullopt;
  // With no second frame the first runs to the end, less an incomplete packet: 1000 bytes give
  // 940.
  return data.size() - data.size() % TS_PACKET;
}

std::optional<std::string> mpegts_avc_codec(std::string_view data) {
  const auto video = video_pid(data);
  if (!video) return std::nullopt;
  // The parameter sets lead the first frame's access unit: the start of its
  // PES packet holds them.
  constexpr std::size_t ENOUGH = 4096;
  std::string stream;
  each_ts_payload(data, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    // Collecting begins at a unit start, because the PES header length is read from byte 8 of what
    // is collected.
    if (pid != *video || (stream.empty() && !unit_start)) return true;
    stream.append(payload);
    return stream.size() < ENOUGH;
  });
  if (stream.size() < 9) return std::nullopt;
  const std::size_t header = 9 + byte_at(stream, 8);
  // The search starts behind the PES header and looks for a start code followed by NAL type 7, the
  // sequence parameter set, whose next three bytes are the profile, constraints and level. A
  // four-byte start code matches too, as it ends in the three-byte one.
  for (std::size_t at = header; at + 6 < stream.size(); ++at)
    if (stream[at] == 0 && stream[at + 1] == 0 && stream[at + 2] == 1 && (byte_at(stream, at + 3) & 0x1f) == 7)
      return avc_codec(byte_at(stream, at + 4), byte_at(stream, at + 5), byte_at(stream, at + 6));
  return std::nullopt;
}

std::optional<std::string> fmp4_avc_codec(std::string_view init) {
  // avcC: configurationVersion 1, then profile, constraints and level.
  for (std::size_t at = init.find("avcC"); at != std::string_view::npos; at = init.find("avcC", at + 1))
    if (at + 8 <= init.size() && byte_at(init, at + 4) == 1)
      return avc_codec(byte_at(init, at + 5), byte_at(init, at + 6), byte_at(init, at + 7));
  return std::nullopt;
}

// Uses the first moof in the segment and needs the tracks from the init segment to know which one
// is video. The result is an offset from the start of `segment`, just past the first video sample.
std::optional<std::uint64_t> fmp4_first_frame_end(std::string_view segment, const std::vector<TrackClock>& tracks) {
  std::optional<std::uint32_t> video;
  for (const TrackClock& track : tracks)
    if (track.video) video = track.track_id;
  std::size_t moof_at = 0;
  std::string_view moof;
  for (std::string_view rest = segment; const auto header = read_box_header(rest);) {
    if (header->size < header->header_size || header->size > rest.size()) return std::nullopt;
    if (header->type == box_type("moof")) {
      moof = rest.substr(header->header_size, static_cast<std::size_t>(header->size - header->header_size));
      break;
    }
    moof_at += static_cast<std::size_t>(header->size);
    rest.remove_prefix(static_cast<std::size_t>(header->size));
  }
  if (moof.empty() || !video) return std::nullopt;
  std::optional<std::uint64_t> end;
  each_box(moof, [&](std::uint32_t type, std::string_view traf) {
    if (type != box_type("traf") || end) return;
    std::optional<std::uint32_t> track;
    // Data offsets count from the first byte of the moof box unless the tfhd names a base of its
    // own, so moof_at adds up the boxes before it.
    std::uint64_t base = moof_at;
    std::uint32_t default_size = 0;
    std::optional<std::uint64_t> first;
    each_box(traf, [&](std::uint32_t inner, std::string_view box) {
      if (inner == box_type("tfhd") && box.size() >= 8) {
        const std::uint32_t flags = be32(box, 0) & 0xffffff;
        track = be32(box, 4);
        std::size_t at = 8;
        if (flags & 0x1) {
          if (at + 8 > box.size()) return;
          base = be64(box, at);
          at += 8;
        }
        // The optional tfhd fields come in a fixed order. The sample description index and the
        // default duration precede the default size, so each one present moves it 4 bytes on.
        for (const std::uint32_t skipped : {0x2u, 0x8u})
          if (flags & skipped) at += 4;
        if ((flags & 0x10) && at + 4 <= box.size()) default_size = be32(box, at);
      } else if (inner == box_type("trun") && box.size() >= 8 && track == video && !first) {
        const std::uint32_t flags = be32(box, 0) & 0xffffff;
        std::size_t at = 8;
        std::int64_t offset = 0;
        if (flags & 0x1) {
          if (at + 4 > box.size()) return;
          offset = static_cast<std::int32_t>(be32(box, at));
          at += 4;
        }
        // The first sample's flags and its duration, where present, come before its size.
        if (flags & 0x4) at += 4;
        if (flags & 0x100) at += 4;
        std::uint32_t size = default_size;
        if (flags & 0x200) {
          if (at + 4 > box.size()) return;
          size = be32(box, at);
        }
        // The sum is signed because the data offset may be negative. A moof at 100 with offset 500
        // and a first sample of 2000 bytes ends at 2600. An empty run or a size of 0 sets nothing,
        // so a later run can still supply the sample.
        const std::int64_t sample_end = static_cast<std::int64_t>(base) + offset + size;
        if (size > 0 && be32(box, 4) > 0 && sample_end > 0) first = static_cast<std::uint64_t>(sample_end);
      }
    });
    if (track == video) end = first;
  });
  // The sample must lie wholly within the bytes given, otherwise there is no answer.
  if (end && *end > segment.size()) return std::nullopt;
  return end;
}

std::vector<TrackClock> fmp4_tracks(std::string_view init) {
  std::vector<TrackClock> tracks;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> defaults;  // trex: track, duration
  each_box(init, [&](std::uint32_t type, std::string_view moov) {
    if (type != box_type("moov")) return;
    std::uint32_t movie_scale = 0;
    // The movie's timescale is read in a pass of its own, so that it is known for the edit lists
    // wherever mvhd stands among the boxes. Version 1 headers store 64-bit dates, which moves the
    // field from byte 12 to byte 20; tkhd and mdhd below differ in the same way.
    each_box(moov, [&](std::uint32_t kind, std::string_view mvhd) {
      if (kind == box_type("mvhd") && mvhd.size() >= 24)
        movie_scale = byte_at(mvhd, 0) == 1 ? be32(mvhd, 20) : be32(mvhd, 12);
    });
    each_box(moov, [&](std::uint32_t kind, std::string_view body) {
      if (kind == box_type("mvex")) {
        each_box(body, [&](std::uint32_t inner, std::string_view trex) {
          if (inner == box_type("trex") && trex.size() >= 16) defaults.emplace_back(be32(trex, 4), be32(trex, 12));
        });
        return;
      }
      if (kind != box_type("trak")) return;
      TrackClock track;
      // The edit list's empty edits (in the movie's units) and its first media time (in the track's).
      std::uint64_t empty = 0;
      std::optional<std::int64_t> media_time;
      each_box(body, [&](std::uint32_t inner, std::string_view box) {
        if (inner == box_type("edts")) {
          each_box(box, [&](std::uint32_t part_type, std::string_view elst) {
            if (part_type != box_type("elst") || elst.size() < 8) return;
            const bool wide = byte_at(elst, 0) == 1;
            const std::size_t entry = wide ? 20 : 12;
            // Reading stops at the first edit that shows media, so only empty edits before it add
            // delay.
            for (std::size_t at = 8; at + entry <= elst.size() && !media_time; at += entry) {
              const std::uint64_t duration = wide ? be64(elst, at) : be32(elst, at);
              const std::int64_t time =
                  wide ? static_cast<std::int64_t>(be64(elst, at + 8)) : static_cast<std::int32_t>(be32(elst, at + 4));
              if (time == -1)
                empty += duration;
              else
                media_time = time;
            }
          });
        } else if (inner == box_type("tkhd") && box.size() >= 24) {
          track.track_id = byte_at(box, 0) == 1 ? be32(box, 20) : be32(box, 12);
        } else if (inner == box_type("mdia")) {
          each_box(box, [&](std::uint32_t part_type, std::string_view part) {
            if (part_type == box_type("mdhd") && part.size() >= 24)
              track.timescale = byte_at(part, 0) == 1 ? be32(part, 20) : be32(part, 12);
            else if (part_type == box_type("hdlr") && part.size() >= 12)
              track.video = be32(part, 8) == box_type("vide");
          });
        }
      });
      // Times are divided by the timescale, and fragments are matched by track ID, so a track
      // missing either is left out.
      if (track.track_id == 0 || track.timescale == 0) return;
      // Empty edits delay the track and the first media time pulls it forward. An empty edit of
      // 500 at a movie scale of 1000 and a media time of 1024 at 48000 give 0.5 - 0.0213, about
      // 0.479 s.
      if (movie_scale != 0) track.shift += static_cast<double>(empty) / movie_scale;
      track.shift -= static_cast<double>(media_time.value_or(0)) / track.timescale;
      tracks.push_back(track);
    });
  });
  // The defaults are matched only at the end, since mvex may come before or after the tracks it
  // describes.
  for (TrackClock& track : tracks)
    for (const auto& [id, duration] : defaults)
      if (id == track.track_id) track.default_duration = duration;
  return tracks;
}

// `moof` is the payload of one moof box, without its header. The span follows the first video
// track, or the first track where there is no video, while its media times take in each track that
// could be read.
std::optional<MediaSpan> fmp4_fragment_span(std::string_view moof, const std::vector<TrackClock>& tracks) {
  const auto video = std::find_if(tracks.begin(), tracks.end(), [](const TrackClock& t) { return t.video; });
  const TrackClock* wanted = video != tracks.end() ? &*video : tracks.empty() ? nullptr : &tracks.front();
  if (!wanted) return std::nullopt;
  std::optional<MediaSpan> span;
  std::optional<double> media_start, media_end;
  each_box(moof, [&](std::uint32_t type, std::string_view traf) {
    if (type != box_type("traf")) return;
    const TrackClock* track = nullptr;
    std::uint32_t default_duration = 0;
    std::optional<std::int64_t> decode_time;
    // The samples' presentation times, relative to the fragment's decode
    // time: the earliest start and the latest end.
    std::optional<std::int64_t> first, last, key, latest, shortest;
    std::vector<std::pair<std::int64_t, std::int64_t>> shown;  // each frame's presentation, start and end
    std::int64_t dts = 0;
    each_box(traf, [&](std::uint32_t inner, std::string_view box) {
      if (box.size() < 8) return;
      const std::uint32_t flags = be32(box, 0) & 0xffffff;
      if (inner == box_type("tfhd")) {
        const std::uint32_t id = be32(box, 4);
        for (const TrackClock& t : tracks)
          if (t.track_id == id) track = &t;
        // The init segment's default applies unless the tfhd states its own, and a duration in the
        // trun overrides both. The tfhd therefore has to come before the trun, as the format
        // orders them.
        if (track) default_duration = track->default_duration;
        const std::size_t at = 8 + ((flags & 0x1) ? 8u : 0u) + ((flags & 0x2) ? 4u : 0u);
        if ((flags & 0x8) && at + 4 <= box.size()) default_duration = be32(box, at);
      } else if (inner == box_type("tfdt")) {
        if (byte_at(box, 0) == 1 && box.size() >= 12)
          decode_time = static_cast<std::int64_t>(be64(box, 4));
        else
          decode_time = be32(box, 4);
      } else if (inner == box_type("trun")) {
        // Composition offsets are signed only in version 1 runs; read as signed in version 0, a
        // large offset would turn negative.
        const bool signed_offsets = byte_at(box, 0) == 1;
        const std::uint32_t count = be32(box, 4);
        std::size_t at = 8 + ((flags & 0x1) ? 4u : 0u) + ((flags & 0x4) ? 4u : 0u);
        for (std::uint32_t i = 0; i < count; ++i) {
          std::int64_t duration = default_duration, offset = 0;
          if (flags & 0x100) {
            if (at + 4 > box.size()) return;
            duration = be32(box, at);
            at += 4;
          }
          at += ((flags & 0x200) ? 4u : 0u) + ((flags & 0x400) ? 4u : 0u);
          if (flags & 0x800) {
            if (at + 4 > box.size()) return;
            const std::uint32_t raw = be32(box, at);
            offset = signed_offsets ? static_cast<std::int32_t>(raw) : static_cast<std::int64_t>(raw);
            at += 4;
          }
          // The first sample in stored order, which need not be the first shown. With durations of
          // 1000 and offsets of 1000, 2000 and 0, the frames show at 1000, 3000 and 2000.
          if (!key) key = dts + offset;
          first = std::min(first.value_or(dts + offset), dts + offset);
          last = std::max(last.value_or(dts + offset + duration), dts + offset + duration);
          latest = std::max(latest.value_or(dts + offset), dts + offset);
          shown.emplace_back(dts + offset, dts + offset + duration);
          if (duration > 0) shortest = std::min(shortest.value_or(duration), duration);
          // The decode time runs on through all runs of the fragment, so a second trun continues
          // where the first stopped.
          dts += duration;
        }
      }
    });
    // Without a known track, a base decode time and at least one sample, the samples cannot be
    // placed in time, and this track fragment is skipped.
    if (!track || !decode_time || !first) return;
    const double scale = track->timescale;
    const double shown_from = static_cast<double>(*decode_time + *first) / scale + track->shift;
    // A picture's last frame lasts what its packet said, which ffmpeg's
    // demuxers give wrong after a pause: it ends a frame interval after it
    // starts, as in MPEG-TS. Sound's durations hold.
    const std::int64_t end = track->video && shortest ? *latest + *shortest : *last;
    const double shown_to = static_cast<double>(*decode_time + end) / scale + track->shift;
    media_start = std::min(media_start.value_or(shown_from), shown_from);
    media_end = std::max(media_end.value_or(shown_to), shown_to);
    std::sort(shown.begin(), shown.end());
    // Sweeps the frames in display order, keeping the furthest end so far. Frames of 0 to 40, 40
    // to 80 and 200 to 240 leave a hole of 120. The frames' stated durations are used here, so one
    // stretched over a pause hides it.
    std::int64_t covered = shown.empty() ? 0 : shown.front().second, hole = 0;
    for (const auto& [from, to] : shown) {
      hole = std::max(hole, from - covered);
      covered = std::max(covered, to);
    }
    // The zeros are placeholders for the media times, which are known only after the last track
    // fragment and are filled in below.
    if (track == wanted && !span)
      span = MediaSpan{shown_from,
                       shown_to,
                       static_cast<double>(*decode_time + *key) / scale + track->shift,
                       0,
                       0,
                       static_cast<double>(*decode_time) / scale + track->shift,
                       static_cast<double>(*decode_time + dts) / scale + track->shift,
                       static_cast<double>(hole) / scale};
  });
  if (!span) return std::nullopt;
  span->media_start = *media_start;
  span->media_end = *media_end;
  return span;
}

// Each segment lasts until the next one starts, so the lengths add up to the whole without gaps or
// overlaps. Starts of 0.1 and 4.1 with media from 0 to 8.2 give 4.1 and 4.1. One missing span, or
// one that would run backwards, empties the whole result, so callers get either a length for each
// segment or none.
std::vector<double> true_durations(const std::vector<std::optional<MediaSpan>>& spans) {
  if (spans.empty()) return {};
  std::vector<double> durations(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i]) return {};
    const bool last = i + 1 == spans.size();
    if (!last && !spans[i + 1]) return {};
    // Only the outer edges use the media times: sound that starts before the first picture or
    // outlasts the last one has no neighbouring segment to count it.
    const double from = i == 0 ? std::min(spans[i]->start, spans[i]->media_start) : spans[i]->start;
    const double to = last ? std::max(spans[i]->end, spans[i]->media_end) : spans[i + 1]->start;
    if (to < from) return {};
    durations[i] = to - from;
  }
  return durations;
}

}  // namespace quillmar
