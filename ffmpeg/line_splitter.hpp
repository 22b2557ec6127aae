#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// Splits a byte stream into lines at LF, CR LF and a lone CR. A CR at the end
// of a chunk is held until the next byte (or the end) shows whether an LF
// follows. Each line comes out as UTF-8 with U+FFFD for ill-formed bytes;
// since line ends are ASCII, a character split across chunks is reassembled.
class LineSplitter {
 public:
  void feed(std::string_view chunk, std::vector<std::string>& lines);
  void finish(std::vector<std::string>& lines);

 private:
  void emit(std::vector<std::string>& lines);

  std::string partial_;
  bool pending_cr_ = false;
};

}  // namespace quillmar
