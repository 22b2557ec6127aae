/*
 * Checks how NamePattern matches whole file names, both from a typed wildcard and from the parts
 * of a numbered segment name. Passing NameCase explicitly lets exact and folded matching be tested
 * on the same platform.
 */
#include "planning/wildcard.hpp"

#include <gtest/gtest.h>

using namespace quillmar;

TEST(Wildcard, StarIsTheOnlyWildcard) {
  struct Case {
    const char* pattern;
    const char* name;
    bool posix;
    bool windows;
  };
  // Each row compares both results as a pair. The star may take nothing, so "a_*.ts" accepts
  // "a_.ts", but "a.ts" lacks the literal underscore.
  for (const Case& c :
       {Case{"a_*.ts", "a_00000.ts", true, true}, Case{"a_*.ts", "a_.ts", true, true},
        Case{"a_*.ts", "A_1.TS", false, true}, Case{"a_*.ts", "a.ts", false, false},
        Case{"a_*.ts", "b_00000.ts", false, false}, Case{"*.m3u8", "x.m3u8", true, true},
        Case{"*.m3u8", "x.m3u8.bak", false, false}, Case{"*", "", true, true}, Case{"[a]_*.ts", "[a]_1.ts", true, true},
        Case{"[a]_*.ts", "a_1.ts", false, false}, Case{"a?_*.ts", "ab_1.ts", false, false},
        Case{"*.*", "x.ts", true, true}, Case{"**a", "ba", true, true}, Case{"a*b*c", "abxbc", true, true},
        Case{"视频_*.ts", "视频_1.ts", true, true}, Case{"Ä_*", "ä_1", false, true}})
    EXPECT_EQ(std::make_pair(NamePattern::wildcard(c.pattern).matches(c.name, NameCase::exact),
                             NamePattern::wildcard(c.pattern).matches(c.name, NameCase::folded)),
              std::make_pair(c.posix, c.windows))
        << c.pattern << " " << c.name;
}

TEST(Wildcard, NumberedSegmentsNeedFiveOrMoreDigits) {
  const auto pattern = NamePattern::numbered_segment("a", "ts");
  EXPECT_TRUE(pattern.matches("a_00000.ts"));
  EXPECT_TRUE(pattern.matches("a_123456.ts"));
  EXPECT_FALSE(pattern.matches("a_0000.ts"));
  EXPECT_FALSE(pattern.matches("a_0000x.ts"));
  // "b_00000" is not all digits, so stem "a" refuses it. With stem "a*" the star takes "_b" and
  // leaves "_00000" as the number.
  EXPECT_FALSE(pattern.matches("a_b_00000.ts"));
  EXPECT_TRUE(NamePattern::numbered_segment("a*", "ts").matches("a_b_00000.ts"));
  EXPECT_TRUE(NamePattern::numbered_segment("a", "TS").matches("A_00001.ts", NameCase::folded));
}
