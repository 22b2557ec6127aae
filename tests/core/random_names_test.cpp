/*
 * Checks the random names given to segments, from drawing a token to renaming files on disk. The
 * first tests cover rand_token and rewrite_playlist alone, the latter as a plain change from text
 * and name mapping to new text. The others run randomize_segment_names on real files in a
 * temporary directory, then read back the directory, the playlist and the log.
 */
#include "batch/random_names.hpp"

#include <gtest/gtest.h>

#include "batch/rand_token.hpp"
#include "support/random_name.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

TEST(RandToken, DrawsFromTheAlphabet) {
  std::set<std::string> seen;
  std::array<int, 62> counts{};
  for (int i = 0; i < 2000; ++i) {
    const auto token = rand_token();
    ASSERT_TRUE(token.ok());
    ASSERT_TRUE(is_random_name(token.value()));
    seen.insert(token.value());
    // Each slot of counts belongs to one position in ALPHABET, so a letter that is never drawn
    // leaves a zero for the check below to find.
    for (char c : token.value()) ++counts[ALPHABET.find(c)];
  }
  EXPECT_EQ(seen.size(), 2000u);
  for (int count : counts) EXPECT_GT(count, 0);
  EXPECT_EQ(rand_token(3)->size(), 3u);
}

// CRLF, a lone CR and LF all end a line, and the output uses the platform's own ending. A replaced
// line loses the spaces around it and gains an ending even when it is last; an unmatched last line
// such as "x" stays without one.
TEST(RewritePlaylist, ReplacesSegmentLinesOnly) {
  const NameMapping mapping{{"a_00000.ts", "AAAAAAAA.ts"}, {"a_00001.ts", "BBBBBBBB.ts"}};
  const std::string in =
      "#EXTM3U\r\n#EXTINF:10.0,\r\n  a_00000.ts  \r\n\r\n#EXTINF:2.0,\ra_00001.ts\nother.ts\n   \na_00001.ts";
  EXPECT_EQ(rewrite_playlist(in, mapping, Platform::posix),
            "#EXTM3U\n#EXTINF:10.0,\nAAAAAAAA.ts\n\n#EXTINF:2.0,\nBBBBBBBB.ts\nother.ts\n   \nBBBBBBBB.ts\n");
  EXPECT_EQ(rewrite_playlist("#A\na_00000.ts\nx", mapping, Platform::windows), "#A\r\nAAAAAAAA.ts\r\nx");
  // Other line boundaries split too; invalid bytes are replaced.
  EXPECT_EQ(rewrite_playlist("a_00000.ts\u2028#x\xff\n", mapping, Platform::posix), "AAAAAAAA.ts\n#x\uFFFD\n");
}

TEST(RandomizeSegmentNames, RenamesEverySegmentAndRewritesThePlaylist) {
  TempDir dir;
  const fs::path out = dir / "out_slices";
  // Each file holds its own old name, so its content still tells which segment it was after the
  // rename. b_00000.ts has another prefix and must keep its name.
  for (const char* n : {"a_00000.ts", "a_00001.ts", "a_00002.ts", "b_00000.ts", "a_100000.ts"}) write_file(out / n, n);
  write_file(out / "p.m3u8",
             "#EXTM3U\n#EXTINF:10,\na_00000.ts\n#EXTINF:10,\na_00001.ts\n#EXTINF:10,\na_00002.ts\n"
             "#EXTINF:10,\na_100000.ts\n#EXT-X-ENDLIST\n");
  LogQueue log;
  const SliceTask task{dir / "a.mp4", out, "a", "p.m3u8"};
  ASSERT_TRUE(
      randomize_segment_names(task, {.ext = "ts", .make_m3u8 = true}, out / "p.m3u8", log, Platform::posix).ok());

  EXPECT_EQ(log.take_all(), (std::vector<std::string>{"开始随机化切片文件名...", "更新 m3u8 文件中的切片引用...",
                                                      "随机文件名处理完成。"}));
  std::istringstream playlist(read_file(out / "p.m3u8"));
  std::vector<std::string> segments;
  // An empty line would be collected too, as line[0] is then the null character, and would upset
  // the size check below.
  for (std::string line; std::getline(playlist, line);)
    if (line[0] != '#') segments.push_back(line);
  // This is the playlist's order: the segment in each place must still hold the content it had
  // before.
  const std::vector<std::string> originals{"a_00000.ts", "a_00001.ts", "a_00002.ts", "a_100000.ts"};
  ASSERT_EQ(segments.size(), originals.size());
  for (std::size_t i = 0; i < originals.size(); ++i) {
    EXPECT_TRUE(is_random_name(segments[i], ".ts")) << segments[i];
    EXPECT_EQ(read_file(out / segments[i]), originals[i]);
  }
  EXPECT_TRUE(fs::exists(out / "b_00000.ts"));
  // No name with the temporary marker may be left once the renaming is done.
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

// With no playlist name or path given, the old reference in p.m3u8 stays although the segment
// itself is renamed. The log has two messages, against three in the run with a playlist.
TEST(RandomizeSegmentNames, WithoutPlaylistNoPlaylistIsTouched) {
  TempDir dir;
  write_file(dir / "x_00000.ts");
  write_file(dir / "p.m3u8", "x_00000.ts\n");
  LogQueue log;
  ASSERT_TRUE(randomize_segment_names({dir / "x.mp4", dir.path(), "x", ""}, {.ext = "ts"}, {}, log).ok());
  EXPECT_EQ(read_file(dir / "p.m3u8"), "x_00000.ts\n");
  EXPECT_EQ(log.take_all().size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "x_00000.ts"));
}

// The counter here has a single digit, and no five-digit name is there to be preferred.
TEST(RandomizeSegmentNames, FallsBackToAnyCounterWhenNoFiveDigitNameExists) {
  TempDir dir;
  write_file(dir / "x_1.ts");
  LogQueue log;
  ASSERT_TRUE(randomize_segment_names({dir / "x.mp4", dir.path(), "x", ""}, {.ext = "ts"}, {}, log).ok());
  EXPECT_FALSE(fs::exists(dir / "x_1.ts"));
}
