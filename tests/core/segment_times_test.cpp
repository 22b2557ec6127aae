#include "ffmpeg/segment_times.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace quillmar;

namespace {

constexpr std::uint32_t VIDEO_PID = 0x100;
constexpr std::uint32_t AUDIO_PID = 0x101;

// One 188-byte packet: header, the payload, stuffing in an adaptation field.
std::string ts_packet(std::uint32_t pid, bool unit_start, const std::string& payload) {
  std::string packet;
  packet += '\x47';
  packet += static_cast<char>((unit_start ? 0x40 : 0) | (pid >> 8 & 0x1f));
  packet += static_cast<char>(pid & 0xff);
  const std::size_t room = 184 - payload.size();
  packet += static_cast<char>(room > 0 ? 0x30 : 0x10);
  if (room > 0) {
    packet += static_cast<char>(room - 1);
    if (room > 1) packet += std::string(room - 1, '\xff');
  }
  return packet + payload;
}

// A PSI section behind its pointer field; the CRC is not read.
std::string section(std::uint8_t table, const std::string& body) {
  const std::size_t length = 5 + body.size() + 4;
  std::string s{'\0', static_cast<char>(table), static_cast<char>(0xb0 | (length >> 8)), static_cast<char>(length)};
  s += std::string{'\0', '\x01', '\xc1', '\0', '\0'} + body + std::string(4, '\0');
  return s;
}

std::string program_tables() {
  const std::string pat = section(0, std::string{'\0', '\x01', '\xf0', '\0'});  // program 1 at PID 0x1000
  std::string pmt_body{'\xe1', '\0', '\xf0', '\0'};                             // PCR PID, no program info
  pmt_body += std::string{'\x1b', '\xe1', '\0', '\xf0', '\0'};                  // H.264 at VIDEO_PID
  pmt_body += std::string{'\x0f', '\xe1', '\x01', '\xf0', '\0'};                // ADTS AAC at AUDIO_PID
  return ts_packet(0, true, pat) + ts_packet(0x1000, true, section(2, pmt_body));
}

// A PES packet in as many TS packets as it takes, with a presentation time
// in 90 kHz ticks.
std::string pes(std::uint32_t pid, std::uint64_t pts, const std::string& data = "") {
  std::string p{'\0', '\0', '\x01', '\xe0', '\0', '\0', '\x80', '\x80', '\x05'};
  p += static_cast<char>(0x21 | (pts >> 29 & 0x0e));
  p += static_cast<char>(pts >> 22);
  p += static_cast<char>(0x01 | (pts >> 14 & 0xfe));
  p += static_cast<char>(pts >> 7);
  p += static_cast<char>(0x01 | (pts << 1 & 0xfe));
  p += data;
  std::string packets;
  for (std::size_t at = 0; at < p.size(); at += 184) packets += ts_packet(pid, at == 0, p.substr(at, 184));
  return packets;
}

// `frames` ADTS frames of 1024 samples at 48 kHz, 16 bytes each.
std::string adts(int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    const std::size_t length = 16;
    out += std::string{'\xff',
                       '\xf1',
                       '\x4c',
                       static_cast<char>(0x80 | (length >> 11)),
                       static_cast<char>(length >> 3 & 0xff),
                       static_cast<char>((length & 7) << 5 | 0x1f),
                       '\xfc'};
    out += std::string(length - 7, '\0');
  }
  return out;
}

constexpr std::uint64_t SECOND = 90000;

std::string be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string box(const char* type, const std::string& payload) {
  return be32(static_cast<std::uint32_t>(8 + payload.size())) + type + payload;
}

// A full box's version and flags, then its fields.
std::string full_box(const char* type, std::uint32_t flags, const std::string& fields) {
  return box(type, be32(flags) + fields);
}

// An init segment: a movie at 1000 units a second with one track, its
// timescale and handler, and an edit list of an empty edit and a media time.
std::string init_segment(std::uint32_t track, std::uint32_t timescale, const char* handler, std::uint32_t empty,
                         std::uint32_t media_time) {
  const std::string mvhd = full_box("mvhd", 0, be32(0) + be32(0) + be32(1000) + be32(0) + std::string(80, '\0'));
  const std::string tkhd = full_box("tkhd", 0, be32(0) + be32(0) + be32(track) + std::string(68, '\0'));
  const std::string elst = full_box(
      "elst", 0,
      be32(2) + be32(empty) + be32(0xffffffff) + be32(0x00010000) + be32(0) + be32(media_time) + be32(0x00010000));
  const std::string mdhd = full_box("mdhd", 0, be32(0) + be32(0) + be32(timescale) + be32(0) + be32(0));
  const std::string hdlr = full_box("hdlr", 0, be32(0) + handler + std::string(12, '\0'));
  return box("moov", mvhd + box("trak", tkhd + box("edts", elst) + box("mdia", mdhd + hdlr)));
}

// A moof's payload for one track: its decode time and samples of a
// duration and composition offset each.
std::string fragment(std::uint32_t track, std::uint32_t decode_time,
                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& samples) {
  std::string entries;
  for (const auto& [duration, offset] : samples) entries += be32(duration) + be32(offset);
  const std::string trun =
      full_box("trun", 0x000901, be32(static_cast<std::uint32_t>(samples.size())) + be32(0) + entries);
  return box("traf", full_box("tfhd", 0, be32(track)) + full_box("tfdt", 0, be32(decode_time)) + trun);
}

}  // namespace

// A segment's end is where its last frame or its sound ends, whichever is
// later: the frame interval from the tail's frames, AAC's from its samples.
TEST(MpegtsSpan, EndsWhereTheLastFrameOrSoundEnds) {
  const std::string head = program_tables() + pes(VIDEO_PID, 10 * SECOND);
  std::string frames;
  for (std::uint64_t i = 0; i < 6; ++i) frames += pes(VIDEO_PID, 10 * SECOND + i * 3000);  // 30 fps

  SpanHolds holds;
  const auto picture_only = mpegts_span(head, frames, &holds);
  ASSERT_TRUE(picture_only);
  EXPECT_EQ(holds.video_frames, 6u);
  EXPECT_FALSE(holds.every_stream_at_end);
  EXPECT_DOUBLE_EQ(picture_only->start, 10);
  EXPECT_NEAR(picture_only->end, 10 + 6 / 30.0, 1e-9);
  EXPECT_NEAR(picture_only->media_end, picture_only->end, 1e-9);

  // Sound going on half a second past the last frame: 1.5 s of AAC from
  // 9.7 s (75 frames of 1024 samples at 48 kHz = 1.6 s).
  const auto with_sound = mpegts_span(head, frames + pes(AUDIO_PID, 97 * SECOND / 10, adts(75)), &holds);
  ASSERT_TRUE(with_sound);
  EXPECT_TRUE(holds.every_stream_at_end);
  EXPECT_NEAR(with_sound->end, 10 + 6 / 30.0, 1e-9);
  EXPECT_NEAR(with_sound->media_end, 9.7 + 1.6, 1e-9);

  // Sound that starts before the picture.
  const auto early = mpegts_span(program_tables() + pes(AUDIO_PID, 9 * SECOND) + pes(VIDEO_PID, 10 * SECOND), frames);
  ASSERT_TRUE(early);
  EXPECT_DOUBLE_EQ(early->start, 10);
  EXPECT_DOUBLE_EQ(early->media_start, 9);

  EXPECT_FALSE(mpegts_span(program_tables(), frames)) << "no first frame";
}

TEST(TrueDurations, EachSegmentToTheNextOneAndTheLastToItsEnd) {
  const auto span = [](double start, double end, double media_start, double media_end) {
    return std::optional<MediaSpan>(MediaSpan{start, end, start, media_start, media_end, {}, {}, 0});
  };
  struct Case {
    const char* name;
    std::vector<std::optional<MediaSpan>> spans;
    std::vector<double> durations;
  };
  const Case cases[] = {
      {"picture only", {span(0, 4, 0, 4), span(4, 8, 4, 8), span(8, 10, 8, 10)}, {4, 4, 2}},
      // A pause: the frame before it is shown until the next segment starts.
      {"pause", {span(0, 3, 0, 3), span(5, 8, 5, 8)}, {5, 3}},
      {"sound after the picture", {span(0, 4, 0, 4), span(4, 8, 4, 8.5)}, {4, 4.5}},
      {"sound before the picture", {span(0.5, 4, 0, 4), span(4, 8, 4, 8)}, {4, 4}},
      {"out of order", {span(4, 8, 4, 8), span(0, 4, 0, 4)}, {}},
      {"one unknown", {span(0, 4, 0, 4), std::nullopt}, {}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = true_durations(c.spans);
    ASSERT_EQ(got.size(), c.durations.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.durations[i], 1e-9) << c.name << " " << i;
  }
}

// A recording cut off mid-packet is read up to the packet where its last
// frame starts; sound after it goes with it.
TEST(MpegtsLastFrame, WhereTheLastVideoFrameStarts) {
  const std::string head = program_tables() + pes(VIDEO_PID, 0);
  const std::string tail = pes(VIDEO_PID, 3000, std::string(300, 'v')) + pes(AUDIO_PID, 3000, adts(2)) +
                           pes(VIDEO_PID, 6000, std::string(100, 'v')) + pes(AUDIO_PID, 6000);
  // The tail from byte 188 × 1000: the second video frame starts at its
  // fourth packet (the first frame takes two, the sound one).
  EXPECT_EQ(mpegts_last_frame_at(head, tail, std::uint64_t{188} * 1000), std::optional<std::uint64_t>(188 * 1003));
  EXPECT_EQ(mpegts_last_frame_at(head, pes(AUDIO_PID, 0), 0), std::nullopt);
  EXPECT_EQ(mpegts_last_frame_at(pes(VIDEO_PID, 0), tail, 0), std::nullopt) << "no program map";
}

// fMP4 frames are placed by the init segment's edit list, and a pause in the
// picture (a frame lasting its sample's duration, the next one shown
// later) is a hole a browser's buffer would have.
TEST(Fmp4Span, PlacedByTheEditListWithItsHoles) {
  // Video at 1000 units a second: a 66 ms empty edit, media from 66 ms (the
  // B-frames' delay); sound at 48 kHz: a 43 ms empty edit.
  const auto video = fmp4_tracks(init_segment(1, 1000, "vide", 66, 66));
  ASSERT_EQ(video.size(), 1u);
  EXPECT_TRUE(video[0].video);
  EXPECT_NEAR(video[0].shift, 0, 1e-9);
  const auto sound = fmp4_tracks(init_segment(2, 48000, "soun", 43, 0));
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_NEAR(sound[0].shift, 0.043, 1e-9);

  std::vector<TrackClock> tracks{video[0], sound[0]};
  // Frames shown at 66, 99 and 2066 ms, each 33 ms long: a pause of ~1.9 s.
  const std::string moof =
      fragment(1, 0, {{33, 66}, {33, 66}, {33, 2000}}) + fragment(2, 0, {{48000, 0}, {48000, 0}, {48000, 0}});
  const auto span = fmp4_fragment_span(moof, tracks);
  ASSERT_TRUE(span);
  EXPECT_NEAR(span->start, 0.066, 1e-9);
  EXPECT_NEAR(span->key, 0.066, 1e-9);
  EXPECT_NEAR(span->end, 2.066 + 0.033, 1e-9);
  EXPECT_NEAR(span->media_start, 0.043, 1e-9);
  EXPECT_NEAR(span->media_end, 3.043, 1e-9);
  EXPECT_NEAR(span->hole, 2.066 - 0.132, 1e-9);
  EXPECT_NEAR(*span->decode_end - *span->decode_start, 0.099, 1e-9);

  // Frames back to back leave no hole.
  const auto steady = fmp4_fragment_span(fragment(1, 0, {{33, 33}, {33, 33}, {33, 33}}), tracks);
  ASSERT_TRUE(steady);
  EXPECT_NEAR(steady->hole, 0, 1e-9);
}
