/*
 * Checks the planning of a ladder of video sizes, from the request text to the file names.
 * parse_ladder turns text into a LadderRequest, ladder_rungs turns that and the source size into
 * Rungs, and rung_task derives a SliceTask for one Rung. The frame rate and bitrate rules are also
 * tested directly, through rung_fps and rung_kbps.
 */
#include "planning/ladder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillmar;

namespace {

// Writes rungs as "720p=1280x720@3000" with single spaces between them, so one string comparison
// covers names, sizes, bitrates and order. No rungs give an empty string.
std::string sizes(const std::vector<Rung>& rungs) {
  std::string text;
  for (const Rung& rung : rungs) {
    if (!text.empty()) text += ' ';
    text += rung.name + "=" + std::to_string(rung.width) + "x" + std::to_string(rung.height) + "@" +
            std::to_string(rung.video_kbps);
  }
  return text;
}

}  // namespace

TEST(Ladder, ReadsWhatIsAskedAndRefusesTheRest) {
  const auto automatic = parse_ladder("auto");
  ASSERT_TRUE(automatic);
  EXPECT_EQ(automatic->kind, LadderRequest::Kind::automatic);
  const auto sides = parse_ladder("360,721,480,720");
  ASSERT_TRUE(sides);
  // The odd 721 is lowered to 720 and then merges with the 720 already asked for, so four numbers
  // give three sides, largest first.
  EXPECT_EQ(sides->sides, (std::vector<int>{720, 480, 360}));
  // "15" and "4321" are plain numbers refused for their size, and the last entry does not fit in a
  // 32-bit int. Spaces are refused, not trimmed.
  for (const char* bad : {"", "AUTO", "720,", ",720", "720;480", "15", "4321", "720p", " 720", "-360",
                          "100,200,300,400,500,600,700,800,900", "99999999999"})
    EXPECT_FALSE(parse_ladder(bad)) << bad;
}

TEST(Ladder, RungsFitTheSourceNeverLarger) {
  struct Case {
    const char* name;
    LadderRequest request;
    int width, height;
    const char* rungs;
  };
  const LadderRequest automatic{LadderRequest::Kind::automatic, {}};
  // A rung is named by its shorter side, and the longer side keeps the picture's ratio as an even
  // number: 480 from 1920x1080 gives 853.3, hence 854. Automatic ladders stop at five rungs, so
  // 1080p has no 234p.
  const Case cases[] = {
      {"1080p: the five largest", automatic, 1920, 1080,
       "1080p=1920x1080@6000 720p=1280x720@3000 540p=960x540@2000 432p=768x432@1100 360p=640x360@365"},
      {"720p", automatic, 1280, 720,
       "720p=1280x720@3000 540p=960x540@2000 432p=768x432@1100 360p=640x360@365 234p=416x234@145"},
      {"phone portrait, by its shorter side", automatic, 1080, 1920,
       "1080p=1080x1920@6000 720p=720x1280@3000 540p=540x960@2000 432p=432x768@1100 360p=360x640@365"},
      {"480p: nothing upscaled", automatic, 854, 480, "432p=768x432@1100 360p=640x360@365 234p=416x234@145"},
      {"4:3, odd sizes", automatic, 721, 541, "540p=720x540@2000 432p=576x432@1100 360p=480x360@365 234p=312x234@145"},
      {"smaller than every rung", automatic, 161, 91, ""},
      {"asked sides",
       {LadderRequest::Kind::sides, {720, 480, 360}},
       1920,
       1080,
       "720p=1280x720@3000 480p=854x480@1475 360p=640x360@365"},
      {"asked sides above the source are left out",
       {LadderRequest::Kind::sides, {1080, 720, 360}},
       1280,
       720,
       "720p=1280x720@3000 360p=640x360@365"},
      {"4K source", {LadderRequest::Kind::sides, {2160}}, 3840, 2160, "2160p=3840x2160@24000"},
  };
  for (const Case& c : cases) EXPECT_EQ(sizes(ladder_rungs(c.request, c.width, c.height, 30)), c.rungs) << c.name;
  // The expected bitrates follow the area, that is the side squared. Between 432 (1100) and 540
  // (2000), side 480 gets 1100 + 900 * 43776 / 104976 = 1475; below 234 (145), side 90 gets 145 *
  // 8100 / 54756 = 21.
  EXPECT_EQ(rung_kbps(90), 21);
  // An unknown source size gives no rungs, and neither does a default request.
  EXPECT_TRUE(ladder_rungs(automatic, 0, 0, 30).empty());
  EXPECT_TRUE(ladder_rungs({}, 1920, 1080, 30).empty());
}

TEST(Ladder, LowRungsPlayAtMostThirtyFrames) {
  struct Case {
    int side;
    double fps, expected;
  };
  // Sides of 540 and less get the source rate divided by a whole number, so 59.94 becomes 29.97
  // and not 30, and 120 becomes 30. A rate of 0 stays 0.
  const Case cases[] = {{1080, 60, 60}, {720, 59.94, 59.94}, {540, 60, 30}, {540, 59.94, 29.97},
                        {360, 50, 25},  {360, 120, 30},      {360, 25, 25}, {360, 0, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(rung_fps(c.side, c.fps), c.expected) << c.side << " " << c.fps;
}

TEST(Ladder, RungFilesAreTheTasksUnderTheirOwnNames) {
  const SliceTask task{"/v/a.mp4", "/v/out_slices", "a", "playlist.m3u8"};
  const SliceTask rung = rung_task(task, {"720p", 1280, 720, 3000, 30});
  EXPECT_EQ(rung.prefix, "a_720p");
  EXPECT_EQ(rung.playlist_name, "playlist_720p.m3u8");
  EXPECT_EQ(iframe_playlist_name(rung), "playlist_720p_iframes.m3u8");
  // The shape is the playlist's stem, "_", digits, "p" and perhaps "_iframes". 90p counts although
  // no automatic ladder above has it, while playlist_b_720p would belong to playlist_b.m3u8.
  for (const char* own : {"playlist_720p.m3u8", "playlist_90p.m3u8", "playlist_720p_iframes.m3u8"})
    EXPECT_TRUE(is_rung_playlist(own, "playlist.m3u8")) << own;
  for (const char* other : {"playlist.m3u8", "playlist_p.m3u8", "playlist_720.m3u8", "playlist_720px.m3u8",
                            "other_720p.m3u8", "playlist_720p.m3u8.tmp", "playlist_b_720p.m3u8"})
    EXPECT_FALSE(is_rung_playlist(other, "playlist.m3u8")) << other;
}
