#include "ffmpeg/segment_times.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace quillmar {

namespace {

constexpr std::size_t TS_PACKET = 188;
constexpr double TS_CLOCK = 90000.0;
constexpr std::uint64_t TS_WRAP = 1ULL << 33;

std::uint32_t byte_at(std::string_view data, std::size_t at) { return static_cast<unsigned char>(data[at]); }

std::uint32_t be32(std::string_view data, std::size_t at) {
  return byte_at(data, at) << 24 | byte_at(data, at + 1) << 16 | byte_at(data, at + 2) << 8 | byte_at(data, at + 3);
}

std::uint64_t be64(std::string_view data, std::size_t at) {
  return static_cast<std::uint64_t>(be32(data, at)) << 32 | be32(data, at + 4);
}

// Calls `visit(pid, payload, unit_start)` for each packet's payload.
void each_ts_payload(std::string_view data, const std::function<bool(std::uint32_t, std::string_view, bool)>& visit) {
  for (std::size_t at = 0; at + TS_PACKET <= data.size(); at += TS_PACKET) {
    const std::string_view packet = data.substr(at, TS_PACKET);
    if (byte_at(packet, 0) != 0x47) continue;
    const std::uint32_t pid = (byte_at(packet, 1) & 0x1f) << 8 | byte_at(packet, 2);
    const bool unit_start = (byte_at(packet, 1) & 0x40) != 0;
    const std::uint32_t control = byte_at(packet, 3) >> 4 & 3;
    if ((control & 1) == 0) continue;
    std::size_t offset = 4;
    if (control & 2) offset += 1 + byte_at(packet, 4);
    if (offset >= TS_PACKET) continue;
    if (!visit(pid, packet.substr(offset), unit_start)) return;
  }
}

// A PES header's presentation time, in 90 kHz ticks.
std::optional<std::uint64_t> pes_pts(std::string_view payload) {
  if (payload.size() < 14 || payload[0] != 0 || payload[1] != 0 || payload[2] != 1) return std::nullopt;
  if ((byte_at(payload, 7) & 0x80) == 0) return std::nullopt;
  const std::string_view p = payload.substr(9, 5);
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
  const std::size_t length = (byte_at(section, 1) & 0x0f) << 8 | byte_at(section, 2);
  return section.substr(0, std::min(section.size(), 3 + length));
}

bool is_video_stream_type(std::uint32_t type) {
  // MPEG-1/2, MPEG-4 part 2, H.264, HEVC, CAVS, VC-1.
  return type == 0x01 || type == 0x02 || type == 0x10 || type == 0x1b || type == 0x24 || type == 0x42 || type == 0xea;
}

// The video stream's PID from the program map, if the head holds one.
std::optional<std::uint32_t> video_pid(std::string_view head) {
  std::optional<std::uint32_t> pmt_pid;
  std::optional<std::uint32_t> video;
  each_ts_payload(head, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    if (!unit_start) return true;
    const std::string_view section = psi_section(payload);
    if (pid == 0 && !pmt_pid && section.size() >= 12 && byte_at(section, 0) == 0) {
      // Program entries: number, then PID; 0 is the network PID.
      for (std::size_t at = 8; at + 4 <= section.size() - 4; at += 4)
        if ((byte_at(section, at) << 8 | byte_at(section, at + 1)) != 0) {
          pmt_pid = (byte_at(section, at + 2) & 0x1f) << 8 | byte_at(section, at + 3);
          break;
        }
    } else if (pmt_pid && pid == *pmt_pid && section.size() >= 12 && byte_at(section, 0) == 2) {
      const std::size_t info = (byte_at(section, 10) & 0x0f) << 8 | byte_at(section, 11);
      for (std::size_t at = 12 + info; at + 5 <= section.size() - 4;) {
        const std::uint32_t type = byte_at(section, at);
        const std::uint32_t es_pid = (byte_at(section, at + 1) & 0x1f) << 8 | byte_at(section, at + 2);
        if (is_video_stream_type(type)) {
          video = es_pid;
          return false;
        }
        at += 5 + ((byte_at(section, at + 3) & 0x0f) << 8 | byte_at(section, at + 4));
      }
      return false;
    }
    return true;
  });
  return video;
}

// The boxes directly inside `data`, each with its payload.
void each_box(std::string_view data, const std::function<void(std::uint32_t, std::string_view)>& visit) {
  while (const auto header = read_box_header(data)) {
    const std::uint64_t size = header->size == 0 ? data.size() : header->size;
    if (size < header->header_size || size > data.size()) return;
    visit(header->type, data.substr(header->header_size, static_cast<std::size_t>(size) - header->header_size));
    data.remove_prefix(static_cast<std::size_t>(size));
  }
}

}  // namespace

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

std::optional<MediaSpan> mpegts_span(std::string_view head, std::string_view tail, std::size_t* tail_frames) {
  const std::optional<std::uint32_t> video = video_pid(head);
  std::optional<std::uint64_t> first;
  each_ts_payload(head, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    if (!unit_start || (video && pid != *video)) return true;
    first = pes_pts(payload);
    return !first;
  });
  std::optional<std::uint64_t> last;
  if (tail_frames) *tail_frames = 0;
  each_ts_payload(tail, [&](std::uint32_t pid, std::string_view payload, bool unit_start) {
    if (!unit_start) return true;
    if (const auto pts = pes_pts(payload)) {
      if (tail_frames && (!video || pid == *video)) ++*tail_frames;
      // A clock that wrapped within the segment counts on past the wrap.
      const std::uint64_t unwrapped = first && *pts<*first&& * first - *pts> TS_WRAP / 2 ? *pts + TS_WRAP : *pts;
      last = std::max(last.value_or(0), unwrapped);
    }
    return true;
  });
  if (!first || !last || *last < *first) return std::nullopt;
  return MediaSpan{static_cast<double>(*first) / TS_CLOCK, static_cast<double>(*last) / TS_CLOCK};
}

std::vector<TrackClock> fmp4_tracks(std::string_view init) {
  std::vector<TrackClock> tracks;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> defaults;  // trex: track, duration
  each_box(init, [&](std::uint32_t type, std::string_view moov) {
    if (type != box_type("moov")) return;
    each_box(moov, [&](std::uint32_t kind, std::string_view body) {
      if (kind == box_type("mvex")) {
        each_box(body, [&](std::uint32_t inner, std::string_view trex) {
          if (inner == box_type("trex") && trex.size() >= 16) defaults.emplace_back(be32(trex, 4), be32(trex, 12));
        });
        return;
      }
      if (kind != box_type("trak")) return;
      TrackClock track;
      each_box(body, [&](std::uint32_t inner, std::string_view box) {
        if (inner == box_type("tkhd") && box.size() >= 24) {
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
      if (track.track_id != 0 && track.timescale != 0) tracks.push_back(track);
    });
  });
  for (TrackClock& track : tracks)
    for (const auto& [id, duration] : defaults)
      if (id == track.track_id) track.default_duration = duration;
  return tracks;
}

std::optional<MediaSpan> fmp4_fragment_span(std::string_view moof, const std::vector<TrackClock>& tracks) {
  const auto video = std::find_if(tracks.begin(), tracks.end(), [](const TrackClock& t) { return t.video; });
  const TrackClock* wanted = video != tracks.end() ? &*video : tracks.empty() ? nullptr : &tracks.front();
  if (!wanted) return std::nullopt;
  std::optional<MediaSpan> span;
  each_box(moof, [&](std::uint32_t type, std::string_view traf) {
    if (type != box_type("traf") || span) return;
    bool ours = false;
    std::uint32_t default_duration = wanted->default_duration;
    std::optional<std::int64_t> decode_time;
    // The samples' presentation times, relative to the fragment's decode
    // time: the earliest start and the latest end.
    std::optional<std::int64_t> first, last;
    std::int64_t dts = 0;
    each_box(traf, [&](std::uint32_t inner, std::string_view box) {
      if (box.size() < 8) return;
      const std::uint32_t flags = be32(box, 0) & 0xffffff;
      if (inner == box_type("tfhd")) {
        ours = be32(box, 4) == wanted->track_id;
        const std::size_t at = 8 + ((flags & 0x1) ? 8u : 0u) + ((flags & 0x2) ? 4u : 0u);
        if ((flags & 0x8) && at + 4 <= box.size()) default_duration = be32(box, at);
      } else if (inner == box_type("tfdt")) {
        if (byte_at(box, 0) == 1 && box.size() >= 12)
          decode_time = static_cast<std::int64_t>(be64(box, 4));
        else
          decode_time = be32(box, 4);
      } else if (inner == box_type("trun")) {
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
          first = std::min(first.value_or(dts + offset), dts + offset);
          last = std::max(last.value_or(dts + offset + duration), dts + offset + duration);
          dts += duration;
        }
      }
    });
    if (!ours || !decode_time || !first) return;
    const double scale = wanted->timescale;
    span = MediaSpan{static_cast<double>(*decode_time + *first) / scale,
                     static_cast<double>(*decode_time + *last) / scale};
  });
  return span;
}

std::vector<double> true_durations(const std::vector<double>& written,
                                   const std::vector<std::optional<MediaSpan>>& spans, bool last_end_exact) {
  if (spans.empty() || spans.size() != written.size()) return {};
  std::vector<double> durations(written.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i]) return {};
    const bool last = i + 1 == spans.size();
    if (!last && !spans[i + 1]) return {};
    const double measured = last ? spans[i]->end - spans[i]->start : spans[i + 1]->start - spans[i]->start;
    if (measured < 0) return {};
    const bool agrees = std::abs(measured - written[i]) <= DURATION_SLACK;
    const bool open_end = last && !last_end_exact && written[i] > measured;
    durations[i] = agrees || open_end ? written[i] : measured;
  }
  return durations;
}

}  // namespace quillmar
