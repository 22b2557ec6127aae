#include "batch/playlist_rules.hpp"

#include <gtest/gtest.h>

using namespace quillmar;
using Lines = std::vector<std::string>;

// One small playlist for each rule; ffmpeg's own kinds keep them all.
TEST(PlaylistRules, OneFindingPerRuleBroken) {
  const std::string head = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  const std::string body = "#EXTINF:4.000000,\na_00000.ts\n#EXTINF:2.5,\na_00001.ts\n#EXT-X-ENDLIST\n";
  struct Case {
    const char* what;
    std::string text;
    Lines findings;
  };
  const Case cases[] = {
      {"ffmpeg's MPEG-TS", head + body, {}},
      {"ffmpeg's fMP4, CR LF",
       "#EXTM3U\r\n#EXT-X-VERSION:7\r\n#EXT-X-TARGETDURATION:4\r\n#EXT-X-PLAYLIST-TYPE:VOD\r\n"
       "#EXT-X-INDEPENDENT-SEGMENTS\r\n#EXT-X-MAP:URI=\"a_init.mp4\"\r\n#EXTINF:4.400000,\r\na_00000.mp4\r\n"
       "#EXT-X-ENDLIST\r\n",
       {}},
      {"no header", head.substr(8) + body, {"第一行不是 #EXTM3U"}},
      {"no target", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n" + body, {"缺少 #EXT-X-TARGETDURATION"}},
      {"target not an integer",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4.5\n#EXT-X-PLAYLIST-TYPE:VOD\n" + body,
       {"#EXT-X-TARGETDURATION 不是整数"}},
      {"a segment over the target",
       head + "#EXTINF:4.5,\na_00000.ts\n#EXT-X-ENDLIST\n",
       {"第 1 个切片长 4.5 秒，四舍五入后超过 #EXT-X-TARGETDURATION:4"}},
      {"an unreadable duration",
       head + "#EXTINF:abc,\na_00000.ts\n#EXT-X-ENDLIST\n",
       {"第 1 个切片的 #EXTINF 时长无法读取"}},
      {"decimals in version 2",
       "#EXTM3U\n#EXT-X-VERSION:2\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n" + body,
       {"用了小数时长，#EXT-X-VERSION 至少应为 3，却是 2"}},
      {"a map in version 3",
       head + "#EXT-X-MAP:URI=\"i.mp4\"\n" + "#EXTINF:4,\na.m4s\n#EXT-X-ENDLIST\n",
       {"用了#EXT-X-MAP，#EXT-X-VERSION 至少应为 6，却是 3"}},
      {"fMP4 without a map",
       head + "#EXTINF:4.0,\na_00000.mp4\n#EXT-X-ENDLIST\n",
       {"切片是 fMP4，却没有 #EXT-X-MAP 指出初始化切片"}},
      {"not VOD", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n" + body, {"缺少 #EXT-X-PLAYLIST-TYPE:VOD"}},
      {"no end", head + "#EXTINF:4.0,\na_00000.ts\n", {"缺少结尾的 #EXT-X-ENDLIST"}},
      {"no segment", head + "#EXT-X-ENDLIST\n", {"没有切片"}},
  };
  for (const Case& c : cases) EXPECT_EQ(check_playlist_rules(c.text), c.findings) << c.what;
}
