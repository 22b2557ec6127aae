#include "batch/playlist_uri.hpp"

#include <gtest/gtest.h>

#include "batch/output_check.hpp"

using namespace quillmar;

TEST(PlaylistUri, EncodesWhatAPathSegmentCannotHold) {
  struct Case {
    const char* name;
    const char* uri;
  };
  for (const Case& c :
       {Case{"a_00000.ts", "a_00000.ts"}, Case{"A-z~.(1)!$&'*+,;=@.ts", "A-z~.(1)!$&'*+,;=@.ts"},
        Case{"#a_00000.ts", "%23a_00000.ts"}, Case{"a#b_00000.ts", "a%23b_00000.ts"},
        Case{"a%20b_00000.ts", "a%2520b_00000.ts"}, Case{"a b", "a%20b"}, Case{"new\nline\r", "new%0Aline%0D"},
        Case{"x:y?z/w\\v", "x%3Ay%3Fz%2Fw%5Cv"}, Case{"中文", "%E4%B8%AD%E6%96%87"}, Case{"\xff", "%FF"},
        Case{"\"<>[]{}|^`", "%22%3C%3E%5B%5D%7B%7D%7C%5E%60"}, Case{"", ""}})
    EXPECT_EQ(uri_path_segment(c.name), c.uri) << c.name;
}

TEST(PlaylistEntries, EachEntryBecomesAUriOfASegment) {
  const std::vector<std::string> segments{"#a_00000.ts", "new\nline_00000.ts", "new", "b%d_00001.ts"};
  const auto encoded = encode_playlist_entries(
      "#EXTM3U\n#EXTINF:4.0,\n#a_00000.ts\n#EXTINF:4.0,\nnew\nline_00000.ts\n#EXTINF:2.0,\nb%d_00001.ts\n#EXT-X-ENDLIST\n",
      segments);
  ASSERT_TRUE(encoded.ok()) << encoded.error();
  EXPECT_EQ(encoded.value(),
            "#EXTM3U\n#EXTINF:4.0,\n%23a_00000.ts\n#EXTINF:4.0,\nnew%0Aline_00000.ts\n#EXTINF:2.0,\nb%25d_00001.ts\n"
            "#EXT-X-ENDLIST\n");

  const auto missing = encode_playlist_entries("#EXTM3U\n#EXTINF:4.0,\na0_00000.ts\n", {"a%d_00000.ts"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "a0_00000.ts");
}
