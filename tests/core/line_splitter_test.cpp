/*
 * Feeds byte chunks to a LineSplitter and checks that the same lines come out wherever the chunks
 * are cut. The splitter keeps unfinished bytes from one feed to the next and appends completed
 * lines to the caller's vector. finish has to come last, because it releases what is still held.
 */
#include "ffmpeg/line_splitter.hpp"

#include <gtest/gtest.h>

using namespace quillmar;
using Lines = std::vector<std::string>;

namespace {

Lines split(const std::vector<std::string>& chunks) {
  LineSplitter splitter;
  Lines lines;
  for (const std::string& chunk : chunks) splitter.feed(chunk, lines);
  splitter.finish(lines);
  return lines;
}

}  // namespace

TEST(LineSplitter, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::vector<std::string> chunks;
    Lines lines;
  };
  // In {"a\r", "\r", "\n"} the second CR and the LF form one line end, so a single empty line
  // follows "a". An empty chunk makes no line at all.
  const std::vector<Case> cases{
      {{"a\nb\r\nc\rd"}, {"a", "b", "c", "d"}},
      {{"progress\r", "done\r\n"}, {"progress", "done"}},
      {{"a\r", "\nb\n"}, {"a", "b"}},  // CR LF split across two reads
      {{"a\r"}, {"a"}},                // CR at the very end
      {{"a\r", "\r", "\n"}, {"a", ""}},
      {{"\n\n"}, {"", ""}},
      {{"x"}, {"x"}},
      {{""}, {}},
      {{"\xe4\xb8", "\xad\xe6\x96\x87\n"}, {"中文"}},  // character split across two reads
      {{"bad \xff byte\n"}, {"bad \uFFFD byte"}},
      {{"a", "b", "\r", "c"}, {"ab", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.chunks), c.lines);
}

TEST(LineSplitter, LoneCrLineIsHeldUntilTheNextByte) {
  LineSplitter splitter;
  Lines lines;
  // The CR may be the first half of a CR LF, so the line cannot be given out yet.
  splitter.feed("frame=1\r", lines);
  EXPECT_TRUE(lines.empty());
  splitter.feed("f", lines);
  EXPECT_EQ(lines, Lines{"frame=1"});
}

TEST(LineSplitter, ChunkingNeverChangesTheLines) {
  const std::string input = "a\r\nbb\rccc\n\r\n\xe4\xb8\xad\r\rx\xff\ny";
  const Lines whole = split({input});
  // Size 1 cuts at every possible place, including between CR and LF and inside the three-byte
  // character.
  for (std::size_t size = 1; size <= 4; ++size) {
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < input.size(); i += size) chunks.push_back(input.substr(i, size));
    EXPECT_EQ(split(chunks), whole) << size;
  }
}

// An endless line comes out once, cut at 64 KiB on a character boundary and
// marked; the next line follows as it is, however the bytes were chunked.
TEST(LineSplitter, CutsAnEndlessLineAndGoesOn) {
  constexpr std::size_t MAX_BYTES = LineSplitter::MAX_LINE_BYTES;
  const std::string mark(LineSplitter::CUT_MARK);
  // Longer than three limits, so whole chunks arrive after the cut and must be dropped without a
  // second mark.
  const std::string endless(MAX_BYTES * 3 + 7, 'x');
  const std::string chinese = std::string(MAX_BYTES - 1, 'a') + "中文";  // "中" straddles the limit
  struct Case {
    std::string input;
    Lines lines;
  };
  // A line of exactly MAX_BYTES is not cut. In the Chinese case one byte is left for a character
  // of three, so it is dropped whole and the line ends at MAX_BYTES - 1.
  const Case cases[] = {
      {endless + "\nnext\n", {std::string(MAX_BYTES, 'x') + mark, "next"}},
      {std::string(MAX_BYTES, 'y') + "\r\nnext", {std::string(MAX_BYTES, 'y'), "next"}},
      {chinese + "\r", {std::string(MAX_BYTES - 1, 'a') + mark}},
      {endless, {std::string(MAX_BYTES, 'x') + mark}},
  };
  for (const Case& c : cases)
    for (const std::size_t size : {std::size_t{1000}, std::size_t{65536}, c.input.size()}) {
      std::vector<std::string> chunks;
      for (std::size_t i = 0; i < c.input.size(); i += size) chunks.push_back(c.input.substr(i, size));
      EXPECT_EQ(split(chunks), c.lines) << size;
    }
}
