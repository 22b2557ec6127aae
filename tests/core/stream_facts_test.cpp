/*
 * Feeds parse_stream_facts literal ffprobe output and checks which streams supply the codec names
 * and the rotation, then checks which codec names mpegts_carries accepts.
 */
#include "ffmpeg/stream_facts.hpp"

#include <gtest/gtest.h>

using namespace quillmar;

TEST(StreamFacts, PicksTheStreamsTheCommandMaps) {
  // The mjpeg stream is an attached cover picture and is passed over, so h264 is the first real
  // video and wins over hevc. The rotation sits in a nested section of that stream. Of the two
  // audio streams the first, opus, is taken.
  const StreamFacts facts = parse_stream_facts(
      "[STREAM]\ncodec_name=mjpeg\ncodec_type=video\nDISPOSITION:attached_pic=1\n[/STREAM]\n"
      "[STREAM]\ncodec_name=h264\ncodec_type=video\nDISPOSITION:attached_pic=0\n[SIDE_DATA]\nrotation=-90\n"
      "[/SIDE_DATA]\n[/STREAM]\n"
      "[STREAM]\ncodec_name=hevc\ncodec_type=video\nDISPOSITION:attached_pic=0\n[/STREAM]\n"
      "[STREAM]\ncodec_name=subrip\ncodec_type=subtitle\n[/STREAM]\n"
      "[STREAM]\ncodec_name=opus\ncodec_type=audio\n[/STREAM]\n[STREAM]\ncodec_name=aac\ncodec_type=audio\n[/STREAM]\n");
  EXPECT_EQ(facts.video_codec, "h264");
  EXPECT_EQ(facts.rotation, -90);
  EXPECT_EQ(facts.audio_codec, "opus");

  // Lines end in CRLF here, and no carriage return may stay in a value. With a cover as the only
  // picture there is no video codec, and the rotation stays 0.
  const StreamFacts cover_only = parse_stream_facts(
      "[STREAM]\r\ncodec_name=mp3\r\ncodec_type=audio\r\n[/STREAM]\r\n"
      "[STREAM]\r\ncodec_name=png\r\ncodec_type=video\r\nDISPOSITION:attached_pic=1\r\n[/STREAM]\r\n");
  EXPECT_EQ(cover_only.video_codec, "");
  EXPECT_EQ(cover_only.audio_codec, "mp3");
  EXPECT_EQ(cover_only.rotation, 0);
}

TEST(StreamFacts, CodecsMpegTsCarries) {
  for (const char* codec : {"h264", "hevc", "mpeg2video", "mpeg1video", "mpeg4", "aac", "mp3", "mp2", "ac3", "eac3",
                            "opus", "dts", "truehd"})
    EXPECT_TRUE(mpegts_carries(codec)) << codec;
  // Names are matched exactly and in lower case, so "H264" is refused, as is an empty name.
  for (const char* codec : {"vp9", "vp8", "av1", "prores", "mjpeg", "theora", "h263", "vorbis", "flac", "pcm_s16le",
                            "pcm_s24le", "alac", "", "H264"})
    EXPECT_FALSE(mpegts_carries(codec)) << codec;
}
