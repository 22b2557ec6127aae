/*
 * Pins both directions between a double and its text: duration_text writes it, read_duration
 * parses plain ASCII decimals, and read_typed_duration also takes full-width digits and full
 * stops. The last test feeds the writer's output to the reader, so a change of notation on one
 * side must be matched on the other.
 */
#include "base/duration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillmar;

TEST(DurationText, ShortestRoundTripInTheExpectedLayout) {
  struct Case {
    double value;
    const char* text;
  };
  // The layout changes to an exponent between 0.0001 and 1e-05, and again between
  // 9999999999999998.0 and 1e+16. Positional whole numbers keep a ".0".
  for (const Case& c : {Case{10, "10.0"}, Case{2.5, "2.5"}, Case{0.0001, "0.0001"}, Case{1e-05, "1e-05"},
                        Case{1.5e-05, "1.5e-05"}, Case{1e16, "1e+16"}, Case{0.1, "0.1"},
                        Case{1.0 / 3, "0.3333333333333333"}, Case{123456789012345.6, "123456789012345.6"},
                        Case{9999999999999998.0, "9999999999999998.0"}, Case{1e100, "1e+100"}, Case{5e-324, "5e-324"},
                        Case{0.3, "0.3"}, Case{std::numeric_limits<double>::infinity(), "inf"}}) {
    EXPECT_EQ(duration_text(c.value), c.text) << c.text;
  }
}

TEST(ReadDuration, AcceptsPlainDecimalNotationOnly) {
  struct Case {
    const char* text;
    double value;
  };
  // Ideographic spaces (U+3000) are trimmed like ASCII ones, and an underflow such as 1e-400 reads
  // as 0.
  for (const Case& c :
       {Case{"10", 10}, Case{" 2.5 ", 2.5}, Case{".5", 0.5}, Case{"5.", 5}, Case{"+3", 3}, Case{"-3", -3},
        Case{"1e3", 1000}, Case{"1.5E-2", 0.015}, Case{"\u30002\u3000", 2}, Case{"0", 0}, Case{"1e-400", 0}}) {
    const auto read = read_duration(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(*read, c.value) << c.text;
  }
  for (const char* text : {"", ".", "abc", "inf", "nan", "1_000", "１０", "1e", "e5", "--1", "1.2.3", "0x10", "1 0"})
    EXPECT_FALSE(read_duration(text).has_value()) << text;
  // Overflow gives infinity rather than a refusal, although the word "inf" is refused.
  EXPECT_TRUE(std::isinf(*read_duration("1e400")));
  EXPECT_TRUE(std::isinf(*read_duration("1" + std::string(400, '0'))));
}

// What a Chinese input method types: full-width digits and full stop read
// as ASCII; every other refusal stays.
TEST(ReadDuration, TypedFullWidthDigitsAreDigits) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {Case{"１０", 10}, Case{"２．５", 2.5}, Case{" １０ ", 10}, Case{"\u3000１０\u3000", 10},
                        Case{"1０", 10}, Case{"０．５", 0.5}, Case{"10", 10}})
    EXPECT_EQ(read_typed_duration(c.text), std::optional(c.value)) << c.text;
  // EF BC begins a three-byte full-width digit, so text cut off inside a character is refused.
  for (const char* text : {"", "１０秒", "１，５", "十", "１ ０", "１e", "—１", "\xEF\xBC", "１０\xEF", "abc"})
    EXPECT_FALSE(read_typed_duration(text).has_value()) << text;
}

TEST(ReadDuration, TextRoundTripsThroughTheReader) {
  for (double v : {10.0, 2.5, 1e-05, 1.5e-05, 1e16, 0.1, 1.0 / 3, 123456789012345.6, 7e-300})
    EXPECT_EQ(*read_duration(duration_text(v)), v);
}
