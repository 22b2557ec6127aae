/*
 * Checks the text rules that names depend on: trimming, lower-casing, splitting off the suffix,
 * repairing UTF-8, and the key that decides whether two paths mean the same file. Ill-formed bytes
 * appear throughout, because POSIX file names may contain them.
 */
#include <gtest/gtest.h>

#include "base/path_text.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(TextRules, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
  // The zero-width space U+200B is not white space and stays, while the control characters 0x1C to
  // 0x1F are removed. Invalid bytes pass through untouched.
  for (const TextCase& c :
       {TextCase{"  a b  ", "a b"}, TextCase{"\t\n\v\f\ra\r\n", "a"}, TextCase{"\u3000全角\u3000", "全角"},
        TextCase{"\u00a0x\u00a0", "x"}, TextCase{"\x1c\x1d x \x1e\x1f", "x"},
        TextCase{"\u200bx\u200b", "\u200bx\u200b"}, TextCase{"\u2028\u0085x\u2029", "x"}, TextCase{"   ", ""},
        TextCase{"", ""}, TextCase{" \xff\xfe ", "\xff\xfe"}})
    EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(TextRules, LowerCasingUsesTheFullDefaultMapping) {
  // A capital sigma becomes ς at the end of a word and σ elsewhere. İ grows into two code points,
  // so the result can be longer than the input.
  for (const TextCase& c : {TextCase{"ABC.MP4", "abc.mp4"}, TextCase{"ΟΔΟΣ", "οδος"}, TextCase{"ΟΔΟΣ ΚΑΙ", "οδος και"},
                            TextCase{"İ", "i\u0307"}, TextCase{"STRAẞE ß", "straße ß"}, TextCase{"Ä\xffÖ", "ä\xffö"},
                            TextCase{"视频A", "视频a"}})
    EXPECT_EQ(to_lower(c.input), c.expected) << c.input;
}

TEST(TextRules, InvalidBytesNeverMergeTwoNames) {
  // Replacing bad bytes with U+FFFD before comparing would make these two different names equal.
  EXPECT_NE(to_lower("a\xff.mp4"), to_lower("a\xfe.mp4"));
  EXPECT_EQ(to_lower("A\xff.MP4"), to_lower("a\xff.mp4"));
}

TEST(TextRules, SplitsFileNameParts) {
  struct Case {
    const char* name;
    const char* stem;
    const char* suffix;
  };
  // A dot that starts the name or ends it does not begin a suffix, so ".mp4" and "a." are all
  // stem.
  for (const Case& c : {Case{"a.b.mp4", "a.b", ".mp4"}, Case{".mp4", ".mp4", ""}, Case{"a.", "a.", ""},
                        Case{"noext", "noext", ""}, Case{"视频.MKV", "视频", ".MKV"}, Case{"..", "..", ""}}) {
    const NameParts parts = split_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.suffix, c.suffix) << c.name;
  }
}

TEST(TextRules, ReplacesIllFormedUtf8WithReplacementCharacter) {
  EXPECT_EQ(valid_utf8("ok"), "ok");
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  EXPECT_EQ(valid_utf8("a\xff"
                       "b"),
            "a\uFFFD"
            "b");
  EXPECT_EQ(valid_utf8("\xe4\xbd"), "\uFFFD");                  // truncated sequence: one replacement
  // 0xED cannot be followed by 0xA0 in well-formed UTF-8, so no byte here joins the next and each
  // gets its own replacement.
  EXPECT_EQ(valid_utf8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");  // surrogate
  EXPECT_EQ(valid_utf8("中"), "中");
}

TEST(CaseFreeKey, SameFileByCaseAndByLinkGivesOneKey) {
  if (HOST_PLATFORM == Platform::windows) GTEST_SKIP() << "needs symbolic links and byte file names";
  TempDir dir;
  write_file(dir / "Clip.mp4");
  std::filesystem::create_symlink(dir / "Clip.mp4", dir / "link.mp4");
  // On a case-sensitive file system CLIP.MP4 does not exist, so the key has to come from folding
  // the name and not from finding the file.
  EXPECT_EQ(case_free_key(dir / "Clip.mp4"), case_free_key(dir / "CLIP.MP4"));
  EXPECT_EQ(case_free_key(dir / "link.mp4"), case_free_key(dir / "clip.mp4"));
  // The folder "sub" is never created, so ".." must be resolved without it.
  EXPECT_EQ(case_free_key(dir / "sub" / ".." / "Clip.mp4"), case_free_key(dir / "clip.mp4"));
  EXPECT_NE(case_free_key(dir / "a\xff"), case_free_key(dir / "a\xfe"));
}
