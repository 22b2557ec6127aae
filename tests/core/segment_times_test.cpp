#include "ffmpeg/segment_times.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
