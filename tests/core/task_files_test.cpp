/*
 * Checks the file names that TaskFiles derives from one task and its settings: segments, init
 * segment, playlist and temporaries. The extension and the presence of a playlist together select
 * the segment format, and the other names follow from that. The last test checks which of these
 * names is the longest, counted in the units of the target platform.
 */
#include "planning/task_files.hpp"

#include <gtest/gtest.h>

using namespace quillmar;

TEST(TaskFiles, NamesOneTaskUses) {
  // One task and each name expected from it; an empty string means that the task has no such file.
  struct Case {
    const char* prefix;
    const char* ext;
    const char* playlist;
    SegmentFormat format;
    const char* init;
    const char* pattern;  // for the HLS muxer
    const char* escaped;  // for the segment muxer
    const char* first;
    const char* other;  // a name of the same kind, not numbered
    const char* muxer_temporary;
  };
  // With a playlist, mp4 and M4S give fragmented MP4 and an init segment; without one, MP4 gives
  // ordinary MP4 files and no init segment. The extension is recognised in any case but written as
  // typed. An unknown one such as "m%v" falls back to MPEG-TS.
  for (const Case& c : {
           Case{"a", "ts", "p.m3u8", SegmentFormat::mpegts, "", "a_%05d.ts", "a_%05d.ts", "a_00000.ts", "a_x.ts",
                "p.m3u8.tmp"},
           Case{"50%", "mp4", "p.m3u8", SegmentFormat::fmp4, "50%_init.mp4", "50%_%05d.mp4", "50%%_%05d.mp4",
                "50%_00000.mp4", "50%_x.mp4", "p.m3u8.tmp"},
           Case{"a", "M4S", "p.m3u8", SegmentFormat::fmp4, "a_init.M4S", "a_%05d.M4S", "a_%05d.M4S", "a_00000.M4S",
                "a_x.M4S", "p.m3u8.tmp"},
           Case{"a", "MP4", "", SegmentFormat::mp4, "", "a_%05d.MP4", "a_%05d.MP4", "a_00000.MP4", "a_x.MP4", ""},
           Case{"a", "mkv", "", SegmentFormat::matroska, "", "a_%05d.mkv", "a_%05d.mkv", "a_00000.mkv", "a_x.mkv", ""},
           Case{"a", "m%v", "", SegmentFormat::mpegts, "", "a_%05d.m%v", "a_%05d.m%%v", "a_00000.m%v", "a_x.m%v", ""},
       }) {
    const RunSettings settings{.ext = c.ext, .make_m3u8 = *c.playlist != '\0'};
    const TaskFiles files = TaskFiles::of({"in.mp4", "out", c.prefix, c.playlist}, settings);
    EXPECT_EQ(files.format(), c.format) << c.ext;
    EXPECT_EQ(files.init_segment(), c.init) << c.ext;
    // Only the number's placeholder is special in this form, so a percent sign from the user stays
    // single: "50%" gives "50%_%05d.mp4".
    EXPECT_EQ(files.segment_pattern(false), c.pattern) << c.ext;
    // Here a literal percent sign is doubled, in the prefix as in the extension, so that it is not
    // taken for a placeholder: "50%%_%05d.mp4".
    EXPECT_EQ(files.segment_pattern(true), c.escaped) << c.ext;
    EXPECT_EQ(files.first_segment(), c.first);
    // The looser pattern accepts anything between the prefix and the extension, such as "a_x.ts";
    // the numbered one must refuse it.
    EXPECT_TRUE(files.segments().matches(c.other));
    EXPECT_FALSE(files.numbered_segments().matches(c.other));
    EXPECT_EQ(files.playlist(), c.playlist);
    EXPECT_EQ(files.muxer_temporary(), c.muxer_temporary);
  }
}

// The program's own temporary playlist: hidden, the same for the same
// playlist on every run, and another for another playlist.
TEST(TaskFiles, OwnTemporaryIsStablePerPlaylist) {
  // The literal names pin the derivation itself: a change that still gave distinct, repeatable
  // names would fail here.
  EXPECT_EQ(playlist_temp_name("p.m3u8"), ".quillmar-3f0981c6.tmp");
  EXPECT_EQ(playlist_temp_name("q.m3u8"), ".quillmar-10b00053.tmp");
  EXPECT_EQ(TaskFiles::of({"in.mp4", "out", "a", "p.m3u8"}, {.ext = "ts", .make_m3u8 = true}).own_temporary(),
            ".quillmar-3f0981c6.tmp");
  EXPECT_EQ(TaskFiles::of({"in.mp4", "out", "a", ""}, {.ext = "ts"}).own_temporary(), "");
}

// The longest name a job writes, as the platform's file systems count it:
// 83 Chinese characters are 249 bytes but 83 UTF-16 units.
TEST(TaskFiles, LongestNameInThePlatformsUnits) {
  std::string chinese;
  for (int i = 0; i < 83; ++i) chinese += "视";
  const std::string emoji = "\xF0\x9F\x8E\xAC";  // U+1F3AC: 4 bytes, 2 UTF-16 units
  struct Case {
    std::string prefix;
    const char* ext;
    std::string playlist;
    Platform platform;
    std::size_t length;
    std::string name;
  };
  // The suffix "_00000.ts" adds 9, so 249 bytes make 258 and 83 UTF-16 units make 92. With mp4 the
  // numbered name adds 10 and beats "_init.mp4", giving 259. In the fourth row the playlist's
  // temporary is longest: 249 + 5 for ".m3u8" + 4 for ".tmp" = 258. The emoji counts 2 units or 4
  // bytes, giving 11 or 13.
  const Case cases[] = {
      {chinese, "ts", "", Platform::posix, 258, chinese + "_00000.ts"},
      {chinese, "ts", "", Platform::windows, 92, chinese + "_00000.ts"},
      {chinese, "mp4", "p.m3u8", Platform::posix, 259, chinese + "_00000.mp4"},
      {"a", "ts", chinese + ".m3u8", Platform::posix, 258, chinese + ".m3u8.tmp"},
      // Without a playlist its name is never written.
      {"a", "ts", "", Platform::posix, 10, "a_00000.ts"},
      {emoji, "ts", "", Platform::windows, 11, emoji + "_00000.ts"},
      {emoji, "ts", "", Platform::posix, 13, emoji + "_00000.ts"},
  };
  for (const Case& c : cases) {
    const RunSettings settings{.ext = c.ext, .make_m3u8 = !c.playlist.empty()};
    const TaskFiles files = TaskFiles::of({"in.mp4", "out", c.prefix, c.playlist}, settings);
    const auto longest = files.longest_name(settings, c.platform);
    EXPECT_EQ(longest.length, c.length) << c.name;
    EXPECT_EQ(longest.name, c.name);
  }
}
