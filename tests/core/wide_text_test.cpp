#include "base/wide_text.hpp"

#include <gtest/gtest.h>

using namespace quillmar;

// Every UTF-16 name, lone surrogates included, goes to bytes and back
// unchanged; bytes that are no such form come back as U+FFFD each.
TEST(WideText, OnePolicyBothWays) {
  struct Case {
    std::u16string wide;
    std::string bytes;
  };
  const Case round_trips[] = {
      {u"", ""},
      {u"a_00000.ts", "a_00000.ts"},
      {u"第一集 Zoë", "第一集 Zoë"},
      {u"😀", "😀"},
      {std::u16string{u'a', char16_t(0xD800), u'b'},
       "a\xED\xA0\x80"
       "b"},                                                                             // lone high surrogate
      {std::u16string{char16_t(0xDFFF)}, "\xED\xBF\xBF"},                                // lone low surrogate
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},  // reversed pair
  };
  for (const Case& c : round_trips) {
    EXPECT_EQ(wide_to_bytes(std::u16string_view(c.wide)), c.bytes);
    EXPECT_EQ(bytes_to_wide<char16_t>(c.bytes), c.wide);
  }
  EXPECT_EQ(bytes_to_wide<char16_t>("a\xff"
                                    "b\xC0\xAF\xF4\x90\x80\x80\xE4\xB8"),
            u"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}
