/*
 * Runs check_playlist_rules over small playlists held as text and compares the complete list of
 * findings, so a missing, extra or reordered finding fails the case. The first test covers media
 * playlists, which list segments; the second covers multivariant ones, which list other playlists
 * and follow rules of their own. The second also checks playlist_references, which collects the
 * names a playlist points to and sorts them into playlists and media. No file is read, so the
 * names inside the texts need not exist.
 */
#include "batch/playlist_rules.hpp"

#include <gtest/gtest.h>

using namespace quillmar;
using Lines = std::vector<std::string>;

// One small playlist for each rule; ffmpeg's own kinds keep them all.
TEST(PlaylistRules, OneFindingPerRuleBroken) {
  // The head and body join into a playlist with no findings. A broken case replaces or extends one
  // half, so that its single finding can come only from that change.
  const std::string head = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  const std::string body = "#EXTINF:4.000000,\na_00000.ts\n#EXTINF:2.5,\na_00001.ts\n#EXT-X-ENDLIST\n";
  struct Case {
    const char* what;
    std::string text;
    // The expected messages in order; an empty list means that the playlist keeps all the rules.
    Lines findings;
  };
  // Durations are rounded before they are compared with the target: against a target of 4, 4.4
  // becomes 4 and passes, while 4.5 becomes 5 and is reported. The target of 0 is paired with a
  // 0.4 second segment, which rounds to 0, so that only the target itself is reported. In the "no
  // header" case, substr(8) drops "#EXTM3U" and its line end. The last two cases have no end tag
  // and still pass: an EVENT playlist may go on growing, and a live one declares no type at all.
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
      {"a byte-order mark", "\xEF\xBB\xBF" + head + body, {"文件以 UTF-8 的字节顺序标记（BOM）开头，RFC 8216 不允许"}},
      {"lone CR line ends",
       "#EXTM3U\r#EXT-X-VERSION:3\r#EXT-X-TARGETDURATION:4\r#EXT-X-PLAYLIST-TYPE:VOD\r#EXTINF:4,\ra.ts\r"
       "#EXT-X-ENDLIST\r",
       {"有的行以单独的 CR 结尾，RFC 8216 只允许 LF 或 CR LF"}},
      {"a segment without #EXTINF",
       head + "#EXTINF:4,\na_00000.ts\na_00001.ts\n#EXT-X-ENDLIST\n",
       {"第 2 个切片前没有 #EXTINF"}},
      {"the target twice",
       head + "#EXT-X-TARGETDURATION:4\n" + body,
       {"#EXT-X-TARGETDURATION 出现了 2 次，只能有一个"}},
      {"a target of 0",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:0\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:0.4,\na.ts\n"
       "#EXT-X-ENDLIST\n",
       {"#EXT-X-TARGETDURATION 为 0"}},
      {"a byte range in version 3",
       head + "#EXTINF:4,\n#EXT-X-BYTERANGE:1000@0\na.ts\n#EXT-X-ENDLIST\n",
       {"用了#EXT-X-BYTERANGE，#EXT-X-VERSION 至少应为 4，却是 3"}},
      {"the media sequence after a segment",
       head + "#EXTINF:4,\na.ts\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4,\nb.ts\n#EXT-X-ENDLIST\n",
       {"#EXT-X-MEDIA-SEQUENCE 出现在第一个切片之后，它必须在所有切片之前"}},
      {"an EVENT playlist still going",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:EVENT\n#EXTINF:4,\na.ts\n",
       {}},
      {"a live playlist",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:7\n"
       "#EXTINF:4,\na.ts\n#EXTINF:4,\nb.ts\n",
       {}},
  };
  // The case's name is printed on failure, since the texts alone are hard to tell apart.
  for (const Case& c : cases) EXPECT_EQ(check_playlist_rules(c.text), c.findings) << c.what;
}

// A multivariant playlist by its own rules: Apple's attributes for every
// variant, more than one of them, and no media playlist's tags.
TEST(PlaylistRules, MultivariantPlaylists) {
  // Both variants lack AVERAGE-BANDWIDTH and FRAME-RATE, so this text gives four findings, ordered
  // by variant and then by attribute.
  const std::string ffmpegs =  // -master_pl_name with -var_stream_map
      "#EXTM3U\n#EXT-X-VERSION:3\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=955900,RESOLUTION=320x240,CODECS=\"avc1.42c014,mp4a.40.2\"\nv0.m3u8\n\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=295900,RESOLUTION=160x120,CODECS=\"avc1.42c00d,mp4a.40.2\"\nv1.m3u8\n";
  // The second variant has only an audio codec and passes without RESOLUTION or FRAME-RATE, so
  // those are not demanded of a variant without a picture.
  const std::string complete =
      "#EXTM3U\n#EXT-X-INDEPENDENT-SEGMENTS\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=955900,AVERAGE-BANDWIDTH=800000,RESOLUTION=320x240,FRAME-RATE=30.000,"
      "CODECS=\"avc1.42c014,mp4a.40.2\"\nv0.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=64000,AVERAGE-BANDWIDTH=60000,CODECS=\"mp4a.40.2\"\naudio.m3u8\n"
      "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=90000,URI=\"v0_iframes.m3u8\"\n";
  struct Case {
    const char* what;
    std::string text;
    Lines findings;
  };
  // In the third case the line after #EXT-X-STREAM-INF is another tag, not a URI. That one text
  // breaks three rules: the URI is missing, #EXT-X-ENDLIST belongs to media playlists, and there
  // is just one variant. The last case cuts the complete text at its final I-frame line and puts
  // back the same tag without a URI.
  const Case cases[] = {
      {"complete", complete, {}},
      {"ffmpeg's",
       ffmpegs,
       {"第 1 个变体缺少 AVERAGE-BANDWIDTH", "第 1 个变体缺少 FRAME-RATE", "第 2 个变体缺少 AVERAGE-BANDWIDTH",
        "第 2 个变体缺少 FRAME-RATE"}},
      {"one variant without a URI",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,AVERAGE-BANDWIDTH=1,CODECS=\"mp4a.40.2\"\n#EXT-X-ENDLIST\n",
       {"第 1 个变体的 #EXT-X-STREAM-INF 后面没有播放列表的 URI",
        "多码率播放列表中出现了媒体播放列表的标签 #EXT-X-ENDLIST", "只有一个变体，苹果要求多码率播放列表提供不止一个"}},
      {"an I-frame variant without its URI",
       complete.substr(0, complete.rfind("#EXT-X-I-FRAME")) + "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=90000\n",
       {"#EXT-X-I-FRAME-STREAM-INF 缺少 URI"}},
  };
  for (const Case& c : cases) EXPECT_EQ(check_playlist_rules(c.text), c.findings) << c.what;

  const PlaylistReferences references = playlist_references(complete);
  EXPECT_TRUE(references.multivariant);
  // The I-frame playlist is named in a URI attribute and not on a line of its own, yet it is
  // listed with the others, in the order of the text.
  EXPECT_EQ(references.playlists, (Lines{"v0.m3u8", "audio.m3u8", "v0_iframes.m3u8"}));
  EXPECT_EQ(references.media, Lines{});
  const PlaylistReferences media =
      playlist_references("#EXTM3U\n#EXT-X-MAP:URI=\"i.mp4\"\n#EXTINF:4,\na.mp4\n#EXTINF:4,\nb.mp4\n#EXT-X-ENDLIST\n");
  EXPECT_FALSE(media.multivariant);
  // The initialization segment named by #EXT-X-MAP counts as media too and comes first, as it does
  // in the text.
  EXPECT_EQ(media.media, (Lines{"i.mp4", "a.mp4", "b.mp4"}));
}
