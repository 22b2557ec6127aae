#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// Splits a byte stream into lines at LF, CR LF and a lone CR. A CR at the end
// of a chunk is held until the next byte (or the end) shows whether an LF
// follows. Each line comes out as UTF-8 with U+FFFD for ill-formed bytes;
// since line ends are ASCII, a character split across chunks is reassembled.
// A line longer than MAX_LINE_BYTES comes out cut at a character boundary and
// marked; the rest of it is dropped, so an endless line costs bounded memory.
class LineSplitter {
 public:
  static constexpr std::size_t MAX_LINE_BYTES = std::size_t{64} * 1024;
  static constexpr std::string_view CUT_MARK = "……（此行超过 64 KiB，其余部分未显示）";

  void feed(std::string_view chunk, std::vector<std::string>& lines);
  void finish(std::vector<std::string>& lines);

 private:
  void append(std::string_view piece, std::vector<std::string>& lines);
  void end_line(std::vector<std::string>& lines);

  std::string partial_;
  bool pending_cr_ = false;
  bool cut_ = false;  // the current line was cut and has been emitted
};

}  // namespace quillmar
