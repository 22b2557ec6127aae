// The table-driven text rules agree with ICU on every code point and on
// strings that exercise the final-sigma context.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <random>

#include "base/text.hpp"
#include "base/utf8.hpp"

// ICU's U16 macros mix signed and unsigned code points.
#pragma GCC diagnostic ignored "-Wsign-conversion"

using namespace quillmar;

namespace {

// Gives ICU's answer in the same UTF-8 form as to_lower: the code points are encoded as UTF-16,
// lower-cased by ICU, then decoded and written as UTF-8.
std::string icu_lower(const std::u32string& text) {
  std::u16string source;
  for (const char32_t cp : text) {
    // Two units hold any code point; those above U+FFFF need a surrogate pair.
    UChar buffer[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(cp));
    source.append(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(n));
  }
  // Lower-casing can lengthen text, as İ does by turning into two units, so the buffer is larger
  // than the source. The added 4 keeps it non-empty for an empty string.
  std::vector<UChar> lowered(source.size() * 3 + 4);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), reinterpret_cast<const UChar*>(source.data()),
                   static_cast<int32_t>(source.size()), "", &status);
  std::string out;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // Advances i by one unit or two, which is why the loop header has no increment.
    U16_NEXT(lowered.data(), i, length, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string utf8_of(const std::u32string& text) {
  std::string out;
  for (const char32_t cp : text) append_utf8(out, cp);
  return out;
}

}  // namespace

TEST(UnicodeTables, EveryCodePointAgreesWithIcu) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not characters by themselves and have no valid UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // ICU's White_Space property leaves out U+001C to U+001F, which trimming does remove, so they
    // are added to the expected set.
    const bool icu_space =
        u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE) || (cp >= 0x1C && cp <= 0x1F);
    ASSERT_EQ(is_trim_space(cp), icu_space) << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(to_lower(utf8_of({cp})), icu_lower({cp})) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(UnicodeTables, FinalSigmaContextsAgreeWithIcu) {
  // Sigma among cased letters, case-ignorable marks and apostrophes,
  // uncased characters and spaces.
  const std::u32string pieces = U"ΣΟΔσA\u0301'\u00AD .1\u3000ΑİẞDŽ";
  // The fixed seed produces the same 20000 strings on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int trial = 0; trial < 20000; ++trial) {
    std::u32string text;
    // Lengths run from 0 to 7, so the empty string and a sigma with no neighbours can both occur.
    const int length = static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    ASSERT_EQ(to_lower(utf8_of(text)), icu_lower(text)) << utf8_of(text);
  }
}
