// ffmpeg's tagged lines, the source's header and the verdict built of both.
#include "ffmpeg/run_ledger.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffmpeg/log_level.hpp"
#include "ffmpeg/source_facts.hpp"

using namespace quillmar;

// The level is looked for behind any "[name @ address]" prefixes, and the text keeps those
// prefixes but loses the tag and its space. A tag without a space after it does not count, nor
// does one behind a bracket without an address, as in "[hls] [info] a"; such lines come back whole
// as untagged.
TEST(LogLevel, TagIsReadAfterTheWritersNamesAndLeftOut) {
  struct Case {
    const char* line;
    LogLevel level;
    const char* text;
  };
  const Case cases[] = {
      {"[info] Stream mapping:", LogLevel::info, "Stream mapping:"},
      {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55] [error] stream 1, offset 0x14b66e: partial file", LogLevel::error,
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55] stream 1, offset 0x14b66e: partial file"},
      {"[AVIOContext @ 0x1] [verbose] Statistics: 263 bytes written", LogLevel::verbose,
       "[AVIOContext @ 0x1] Statistics: 263 bytes written"},
      {"[aac @ 0x2] [aac @ 0x3] [warning] Queue input is backward in time", LogLevel::warning,
       "[aac @ 0x2] [aac @ 0x3] Queue input is backward in time"},
      // The rest of an echoed name, and lines of a program that tags none.
      {"  Duration: 99:00:00.00, start: 0.000000':", LogLevel::untagged, "  Duration: 99:00:00.00, start: 0.000000':"},
      {"[info]x", LogLevel::untagged, "[info]x"},
      {"[hls] [info] a", LogLevel::untagged, "[hls] [info] a"},
  };
  for (const Case& c : cases) {
    const LeveledLine read = read_level(c.line);
    EXPECT_EQ(read.level, c.level) << c.line;
    EXPECT_EQ(read.text, c.text) << c.line;
  }
  // Untagged lines are shown, so output from a program that tags nothing still appears. Verbose
  // lines are hidden, although the closing account that the ledger reads arrives in them.
  EXPECT_TRUE(shown_by_default(LogLevel::info));
  EXPECT_TRUE(shown_by_default(LogLevel::untagged));
  EXPECT_FALSE(shown_by_default(LogLevel::verbose));
}

// Parses key=value lines into streams that are looked up by index. Quoted numbers are read as
// numbers, and N/A leaves a value empty instead of zero. Video keeps its own 20 seconds although
// the container says 27.
TEST(SourceFacts, FlatOutputGivesEachStreamsOwnLength) {
  const SourceFacts facts = parse_source_facts(
      "streams.stream.0.index=0\n"
      "streams.stream.0.codec_name=\"h264\"\n"
      "streams.stream.0.codec_type=\"video\"\n"
      "streams.stream.0.start_time=\"7.000000\"\n"
      "streams.stream.0.duration=\"20.000000\"\n"
      "streams.stream.0.nb_frames=\"500\"\n"
      "streams.stream.1.index=1\n"
      "streams.stream.1.codec_name=\"aac\"\n"
      "streams.stream.1.codec_type=\"audio\"\n"
      "streams.stream.1.start_time=\"0.046000\"\n"
      "streams.stream.1.duration=\"N/A\"\n"
      "streams.stream.1.nb_frames=\"N/A\"\n"
      "streams.stream.1.tags.DURATION=\"00:01:00.046000000\"\n"
      "format.format_name=\"mov,mp4,m4a,3gp,3g2,mj2\"\n"
      "format.start_time=\"6.976009\"\n"
      "format.duration=\"27.000000\"\n");
  ASSERT_TRUE(facts.known);
  ASSERT_EQ(facts.streams.size(), 2u);
  const SourceStream* video = facts.stream(0);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->kind, "video");
  EXPECT_EQ(video->start, 7.0);
  EXPECT_EQ(video->duration, 20.0);
  EXPECT_EQ(video->frames, 500u);
  const SourceStream* audio = facts.stream(1);
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->frames.has_value());
  // Matroska's tag is where the stream ends.
  ASSERT_TRUE(audio->duration.has_value());
  // The tag gives 60.046 as the end, and the stream starts at 0.046, so its length is 60.046 -
  // 0.046 = 60.
  EXPECT_NEAR(*audio->duration, 60.0, 1e-9);
  EXPECT_EQ(facts.duration, 27.0);
  EXPECT_TRUE(facts.counts_exactly());
  // An index without a stream gives a null pointer, so callers have to check before they use the
  // result.
  EXPECT_EQ(facts.stream(2), nullptr);
  // Empty text and text without any of the expected keys both leave the facts unknown, which
  // differs from a known source without streams.
  EXPECT_FALSE(parse_source_facts("").known);
  EXPECT_FALSE(parse_source_facts("not=flat\n").known);
}

namespace {

// Sends raw lines through read_level first, so the ledger gets levels and stripped text as
// separate values and the tests cover both steps together.
RunLedger ledger_of(const std::vector<std::string>& lines) {
  RunLedger ledger;
  for (const std::string& line : lines) ledger.feed(read_level(line));
  return ledger;
}

// ffmpeg's closing account of a run that read `video` and `audio` packets.
std::vector<std::string> account(int video, int audio, const std::string& decoded = "") {
  // Only the two packet counts and the video's decoded text vary. The total stays at 1872, which
  // is the sum for 594 and 1278 but not for the other counts used below, so no expectation here
  // may rest on it.
  return {
      "[verbose] Input file #0 (a.mp4):",
      "[verbose]   Input stream #0:0 (video): " + std::to_string(video) + " packets read (1102170 bytes); " + decoded,
      "[verbose]   Input stream #0:1 (audio): " + std::to_string(audio) + " packets read (238601 bytes); ",
      "[verbose]   Total: 1872 packets (1340771 bytes) demuxed",
      "[verbose] Output file #0 (p.m3u8):",
      "[verbose]   Output stream #0:0 (video): " + std::to_string(video) + " packets muxed (1102170 bytes); ",
      "[verbose]   Output stream #0:1 (audio): " + std::to_string(audio) + " packets muxed (238601 bytes); "};
}

// The same, with the demuxer's word that the file ends early.
const std::string PARTIAL_FILE = "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5] [error] stream 1, offset 0x1: partial file";

// Takes the lines by value, so the caller's account stays as it was.
std::vector<std::string> cut(std::vector<std::string> lines) {
  lines.push_back(PARTIAL_FILE);
  return lines;
}

// Builds facts with a video stream at index 0 and an audio stream at index 1. The subtitle and the
// container both claim 99 seconds, longer than any sliced stream in these tests, so a verdict that
// measured against either of them would report a shortfall where none is expected.
SourceFacts mp4(double video_length, std::uint64_t video_frames, double audio_length, std::uint64_t audio_frames) {
  SourceFacts facts;
  facts.known = true;
  facts.streams = {{0, "video", "h264", 0.0, video_length, video_frames},
                   {1, "audio", "aac", 0.0, audio_length, audio_frames},
                   {2, "subtitle", "mov_text", 0.0, 99.0, 2}};
  facts.format = "mov,mp4,m4a,3gp,3g2,mj2";
  facts.start = 0.0;
  facts.duration = 99.0;
  return facts;
}

// Differs from mp4() in the format name and in giving both streams one length. The format matters
// because the same gap between stated and read packets is judged differently for the two
// containers.
SourceFacts avi(double length, std::uint64_t video_frames, std::uint64_t audio_frames) {
  SourceFacts facts = mp4(length, video_frames, length, audio_frames);
  facts.format = "avi";
  return facts;
}

}  // namespace

// Feeds an untagged imitation, a first account of 99 packets and then the real one. Totals must
// come from the last account, not from a sum (99 + 594) or from the first one seen.
TEST(RunLedger, ReadsTheClosingAccountAndTheLastOneStands) {
  std::vector<std::string> lines = account(99, 99);
  // A name that holds line breaks cannot speak for a stream: its untagged
  // lines are never read, and the real account comes after any echo.
  lines.insert(lines.begin(), "  Input stream #0:0 (video): 1 packets read (1 bytes); ");
  const std::vector<std::string> real = account(594, 1278, "590 frames decoded; ");
  lines.insert(lines.end(), real.begin(), real.end());
  lines.push_back("[error] Error while decoding stream #0:0: Invalid data found when processing input");
  lines.push_back("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5] [error] stream 1, offset 0x14b66e: partial file");
  const RunLedger ledger = ledger_of(lines);
  ASSERT_TRUE(ledger.summary_seen());
  EXPECT_EQ(ledger.read().at(0).packets, 594u);
  EXPECT_EQ(ledger.read().at(0).frames, 590u);
  EXPECT_EQ(ledger.read().at(1).packets, 1278u);
  // The audio line says nothing about decoding, so its frame count is absent and not zero.
  EXPECT_FALSE(ledger.read().at(1).frames.has_value());
  EXPECT_EQ(ledger.muxed().at(1).packets, 1278u);
  // Decode errors are counted by the stream number in the message. The partial-file line names
  // stream 1 as well, but it sets its own flag and leaves that stream's count at 0.
  EXPECT_EQ(ledger.decode_errors(0), 1u);
  EXPECT_EQ(ledger.decode_errors(1), 0u);
  EXPECT_TRUE(ledger.partial_file());
  // The first error stands even though another follows, and its text comes without the level tag.
  EXPECT_EQ(ledger.first_error(), "Error while decoding stream #0:0: Invalid data found when processing input");
  // The same words without a tag must not count as an account at all.
  EXPECT_FALSE(ledger_of({"  Input stream #0:0 (video): 1 packets read (1 bytes); "}).summary_seen());
}

// Runs judge_run on the source's facts, the ledger and the seconds the output covers. A shortfall
// holds how far the run reached and how long the source should have been, and each row either
// expects those two numbers or expects none.
TEST(RunLedger, JudgesEachSlicedStreamAgainstItsOwnLength) {
  struct Case {
    const char* name;
    SourceFacts source;
    std::vector<std::string> lines;
    double covered;
    std::optional<Shortfall> incomplete;
  };
  // The video starts at 7 seconds and lasts 20, so the container ends at 27. Covering 20 seconds
  // is complete; measured against the container it would look 7 seconds short.
  SourceFacts late = mp4(20, 500, 20.02, 863);
  late.streams[0].start = 7.0;
  late.duration = 27.0;
  SourceFacts transport;  // a TS states no frames
  transport.known = true;
  transport.streams = {{0, "video", "h264", 1.4, 40.0, std::nullopt}, {1, "audio", "aac", 1.4, 40.0, std::nullopt}};
  // Packets read against packets stated give the share reached: 594 of 600 is 59.4 of 60 seconds,
  // and 1000 of 1293 audio packets is about 46.4. For the AVI, 365 of 750 packets made 14.6
  // seconds, so the whole is 14.6 * 750 / 365 = 30, not the stated 15. An MP4 with 694 of 750
  // packets read passes without a partial-file line, while with that line a single missing frame
  // is enough. In the TS rows, 39.9 of 40 passes until that line appears.
  const Case cases[] = {
      {"whole", mp4(60, 600, 60, 1293), account(600, 1293), 60.0, std::nullopt},
      {"a hundredth missing: the video speaks", mp4(60, 600, 60, 1293), cut(account(594, 1278)), 59.4,
       Shortfall{59.4, 60}},
      {"an AVI without its index states less than it held", avi(15, 750, 1000), account(365, 480), 14.6,
       Shortfall{14.6, 14.6 * 750 / 365}},
      // AVI counts the empty chunks that mark a dropped frame.
      {"an AVI one frame short", avi(3.04, 76, 126), account(75, 126), 3.0, std::nullopt},
      // An edit list leaves samples unread that the tables count.
      {"an MP4 read short of its count, whole", mp4(26.7, 750, 26.7, 1292), account(694, 1292), 30.0, std::nullopt},
      {"an MP4 one frame short, cut", mp4(3.04, 76, 3.04, 126), cut(account(75, 126)), 3.0, Shortfall{3.0, 3.04}},
      {"audio short, video whole", mp4(60, 600, 60, 1293), cut(account(600, 1000)), 60.0,
       Shortfall{60.0 * 1000 / 1293, 60}},
      {"a late start passes exactly", late, account(500, 863), 20.0, std::nullopt},
      {"audio longer than the video, subtitle longer still", mp4(20, 500, 25, 1078), account(500, 1078), 20.0,
       std::nullopt},
      {"a TS read to its stated end", transport, account(1000, 1800), 39.9, std::nullopt},
      {"a TS whose output falls short", transport, account(1000, 1800), 31.1, Shortfall{31.1, 40}},
      {"ffmpeg's word that the file ends early", transport,
       [] {
         std::vector<std::string> lines = account(1000, 1800);
         lines.push_back("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5] [error] stream 1, offset 0x1: partial file");
         return lines;
       }(),
       39.9, Shortfall{39.9, 40}},
  };
  for (const Case& c : cases) {
    // Only streams 0 and 1 are judged, which keeps the 99-second subtitle out of the result.
    const RunVerdict verdict = judge_run(c.source, ledger_of(c.lines), {0, 1}, c.covered, false);
    // This has to be an ASSERT: the lines below dereference both optionals, and a mismatch must
    // stop the test before that.
    ASSERT_EQ(verdict.incomplete.has_value(), c.incomplete.has_value()) << c.name;
    if (!c.incomplete) continue;
    EXPECT_NEAR(verdict.incomplete->reached, c.incomplete->reached, 1e-6) << c.name;
    EXPECT_NEAR(verdict.incomplete->length, c.incomplete->length, 1e-6) << c.name;
  }
}

// All packets were read, so nothing is incomplete; the loss lies between reading and decoding.
// Video lost 1500 - 1241 = 259 frames. Audio lost 2585 - 2139 = 446 packets, which as a share of
// 60 seconds is about 10.35.
TEST(RunLedger, StrictModeMeasuresWhatDecodingLost) {
  std::vector<std::string> lines = {
      "[verbose] Input file #0 (z.mp4):",
      "[verbose]   Input stream #0:0 (video): 1500 packets read (5588990 bytes); 1241 frames decoded; ",
      "[verbose]   Input stream #0:1 (audio): 2585 packets read (519563 bytes); 2139 frames decoded (2190336 samples); ",
      "[error] Error while decoding stream #0:1: Invalid data found when processing input",
      "[error] Error while decoding stream #0:0: Invalid data found when processing input",
  };
  const RunVerdict strict = judge_run(mp4(60, 1500, 60, 2585), ledger_of(lines), {0, 1}, 60, true);
  EXPECT_FALSE(strict.incomplete.has_value());
  EXPECT_EQ(strict.video_frames_lost, 259u);
  EXPECT_NEAR(strict.audio_seconds_lost, 60.0 * 446 / 2585, 1e-6);
  EXPECT_TRUE(strict.damaged());
  // Frames a decoder holds back are no damage without an error.
  lines.pop_back();
  // Both error lines have to go, one for each stream. The counts stay 259 and 446 short, so the
  // verdict changes on the errors alone.
  lines.pop_back();
  EXPECT_FALSE(judge_run(mp4(60, 1500, 60, 2585), ledger_of(lines), {0, 1}, 60, true).damaged());
}

// The damage lies after the report before its first line and before the
// report after its last one, give or take the output's lag; damage at the
// end has only the run's last progress after it.
TEST(DamageBracket, BetweenTheReportsAroundIt) {
  // True is passed on as damage met at that progress, false as an ordinary progress report.
  struct Event {
    bool damage;
    double progress;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    double final_progress;
    DamagePlace place;
  };
  const double lag = DamageBracket::OUTPUT_LAG;
  // In "one stretch" the report at 25 closes the bracket and the one at 40 does not widen it. Two
  // stretches share a single bracket, from 5 to 45 plus the lag, although the progress between
  // them was clean. With nothing after the damage, the final 60 takes the place of the closing
  // report. Without damage both ends stay 0 and the final progress is not used.
  const Case cases[] = {
      {"none", {{false, 10}, {false, 20}}, 60, {false, 0, 0}},
      {"one stretch", {{false, 10}, {true, 10}, {true, 10}, {false, 25}, {false, 40}}, 60, {true, 10, 25 + lag}},
      {"two stretches",
       {{false, 5}, {true, 5}, {false, 15}, {false, 30}, {true, 30}, {false, 45}},
       60,
       {true, 5, 45 + lag}},
      {"at the end", {{false, 50}, {true, 50}}, 60, {true, 50, 60 + lag}},
  };
  for (const Case& c : cases) {
    // A bracket gathers state from its events, so each case needs a new one, fed in the order in
    // which the events happened.
    DamageBracket bracket;
    for (const Event& event : c.events) {
      if (event.damage)
        bracket.met(event.progress);
      else
        bracket.progressed(event.progress);
    }
    // Asked for only after the last event, since a later report could still close the bracket or
    // later damage reopen it.
    const DamagePlace place = bracket.place(c.final_progress);
    EXPECT_EQ(place.seen, c.place.seen) << c.name;
    EXPECT_DOUBLE_EQ(place.first, c.place.first) << c.name;
    EXPECT_DOUBLE_EQ(place.last, c.place.last) << c.name;
  }
}
