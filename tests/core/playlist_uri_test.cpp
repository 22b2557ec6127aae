#include "batch/playlist_uri.hpp"

#include <gtest/gtest.h>

using namespace quillmar;

// Raw wherever a raw name plays in local and web players alike; encoded only
// where a raw byte would change what the line means.
TEST(PlaylistEntry, EncodesOnlyWhatALineCannotHoldRaw) {
  struct Case {
    const char* name;
    const char* entry;
    bool encoded;
  };
  for (const Case& c :
       {Case{"a_00000.ts", "a_00000.ts", false}, Case{"第一集_00000.ts", "第一集_00000.ts", false},
        Case{"a b [1] {x} ^`'&!@=+,;$~.ts", "a b [1] {x} ^`'&!@=+,;$~.ts", false},
        Case{"😀:\\\"<>|", "😀:\\\"<>|", false}, Case{"\xff", "\xff", false}, Case{"#a_00000.ts", "%23a_00000.ts", true},
        Case{"a%20b", "a%2520b", true}, Case{"a?b", "a%3Fb", true},
        Case{"new\nline\r\t\x7f", "new%0Aline%0D%09%7F", true}, Case{"", "", false}}) {
    EXPECT_EQ(playlist_entry(c.name), c.entry) << c.name;
    EXPECT_EQ(entry_is_encoded(c.name), c.encoded) << c.name;
    EXPECT_EQ(decode_entry(playlist_entry(c.name)), c.name) << c.name;
  }
  EXPECT_EQ(decode_entry("100%"), "100%");
  EXPECT_EQ(decode_entry("%zz%4"), "%zz%4");
  EXPECT_EQ(decode_entry("%e4%B8%ad"), "中");
}
