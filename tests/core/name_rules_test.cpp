/*
 * Checks how free text becomes file names: forbidden characters are replaced, taken names get a
 * number and playlists get their extension. The make_unique functions add each name they return to
 * the caller's UsedNames, so the order of calls decides which name is numbered.
 */
#include "planning/name_rules.hpp"

#include <gtest/gtest.h>

using namespace quillmar;

TEST(NameRules, SanitizeFilenamePart) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A run of forbidden characters becomes one underscore, so all nine in a row give "_". Spaces,
  // U+3000 and dots are trimmed from the ends, and if nothing is left the name is "slice". Tabs
  // and invalid bytes inside a name stay.
  for (const Case& c : {Case{"  my:clip?.  ", "my_clip_"}, Case{"a**b", "a_b"}, Case{"...", "slice"}, Case{"", "slice"},
                        Case{"我的 视频", "我的 视频"}, Case{"\\/:*?\"<>|", "_"}, Case{" . a . ", "a"},
                        Case{"a\tb", "a\tb"}, Case{"\u3000x\u3000", "x"}, Case{"a\xff:b", "a\xff_b"}}) {
    EXPECT_EQ(sanitize_filename_part(c.in), c.out) << c.in;
  }
}

TEST(NameRules, MakeUniqueStem) {
  UsedNames used{"clip"};
  EXPECT_EQ(make_unique_stem("clip", used), "clip_2");
  EXPECT_EQ(used, (UsedNames{"clip", "clip_2"}));
  EXPECT_EQ(make_unique_stem("clip", used), "clip_3");
  UsedNames lower{"clip"};
  // Names clash regardless of case, but the new one keeps its own spelling.
  EXPECT_EQ(make_unique_stem("Clip", lower), "Clip_2");
  UsedNames empty;
  EXPECT_EQ(make_unique_stem("a?", empty), "a_");
  // The text is cleaned before it is numbered: "a?" becomes "a_", which is taken, and then "a__2".
  EXPECT_EQ(make_unique_stem("a?", empty), "a__2");
}

TEST(NameRules, MakeUniqueFilename) {
  struct Case {
    const char* in;
    Platform platform;
    const char* out;
  };
  // On Windows "x:" is a drive and is dropped, and a backslash separates folders; on POSIX both
  // are forbidden characters in a name. In "C:\v\x:y.m3u8" the second colon comes after the last
  // folder, so it becomes an underscore.
  for (const Case& c :
       {Case{"LIST.M3U8", Platform::posix, "LIST.M3U8"}, Case{".m3u8", Platform::posix, "m3u8.m3u8"},
        Case{"x:list.m3u8", Platform::windows, "list.m3u8"}, Case{"x:list.m3u8", Platform::posix, "x_list.m3u8"},
        Case{"sub\\list.m3u8", Platform::windows, "list.m3u8"},
        Case{"sub\\list.m3u8", Platform::posix, "sub_list.m3u8"}, Case{"a/b/list.m3u8", Platform::posix, "list.m3u8"},
        Case{"C:\\v\\x:y.m3u8", Platform::windows, "x_y.m3u8"}, Case{"noext", Platform::posix, "noext.m3u8"}}) {
    UsedNames used;
    EXPECT_EQ(make_unique_filename(c.in, used, c.platform), c.out) << c.in;
  }
  UsedNames used{"playlist.m3u8"};
  EXPECT_EQ(make_unique_filename("playlist.m3u8", used), "playlist_2.m3u8");
  // playlist_2 was recorded by the call before, so the next free number is 3.
  EXPECT_EQ(make_unique_filename("PLAYLIST.M3U8", used), "PLAYLIST_3.M3U8");
}

TEST(NameRules, NormalizePlaylistName) {
  EXPECT_EQ(normalize_playlist_name("list"), "list.m3u8");
  EXPECT_EQ(normalize_playlist_name("list.M3U8"), "list.M3U8");
  // Only .m3u8 counts as the extension, in either case; another one is kept and added to.
  EXPECT_EQ(normalize_playlist_name("list.m3u"), "list.m3u.m3u8");
  EXPECT_EQ(normalize_playlist_name(" \u3000 "), "playlist.m3u8");
  EXPECT_EQ(normalize_playlist_name(""), "playlist.m3u8");
  EXPECT_EQ(normalize_playlist_name(" a.m3u8 "), "a.m3u8");
}
