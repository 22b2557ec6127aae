/*
 * Turns chunks of bytes into finished lines, which are added to the caller's vector. feed looks
 * for the line ends and hands the text between them to append, which collects it in partial_ until
 * end_line emits it. Once append has cut a line, it ignores the rest until end_line clears cut_.
 * finish has to follow the last chunk, or a last line without a line end stays in the buffer.
 */
#include "ffmpeg/line_splitter.hpp"

#include "base/utf8.hpp"

namespace quillmar {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void LineSplitter::append(std::string_view piece, std::vector<std::string>& lines) {
  if (cut_) return;
  if (partial_.size() + piece.size() <= MAX_LINE_BYTES) {
    partial_.append(piece);
    return;
  }
  const std::size_t room = MAX_LINE_BYTES - partial_.size();
  partial_.append(piece.substr(0, room));
  // A character split by the cut is left out whole.
  if (is_continuation(piece[room])) {
    // The cut fell inside a character: with two bytes of a three-byte one kept, the loop steps
    // back over the second and the line after it over the first.
    std::size_t cut = partial_.size();
    while (cut > 0 && is_continuation(partial_[cut - 1])) --cut;
    if (cut > 0) --cut;
    partial_.resize(cut);
  }
  lines.push_back(valid_utf8(partial_) + std::string(CUT_MARK));
  partial_.clear();
  cut_ = true;
}

void LineSplitter::end_line(std::vector<std::string>& lines) {
  if (!cut_) lines.push_back(valid_utf8(partial_));
  partial_.clear();
  cut_ = false;
}

void LineSplitter::feed(std::string_view chunk, std::vector<std::string>& lines) {
  std::size_t i = 0;
  if (pending_cr_ && !chunk.empty()) {
    pending_cr_ = false;
    end_line(lines);
    if (chunk[0] == '\n') i = 1;
  }
  while (i < chunk.size()) {
    const std::size_t end = chunk.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      append(chunk.substr(i), lines);
      return;
    }
    append(chunk.substr(i, end - i), lines);
    if (chunk[end] == '\n') {
      end_line(lines);
      i = end + 1;
    } else if (end + 1 == chunk.size()) {
      pending_cr_ = true;
      return;
    } else {
      end_line(lines);
      i = chunk[end + 1] == '\n' ? end + 2 : end + 1;
    }
  }
}

void LineSplitter::finish(std::vector<std::string>& lines) {
  if (pending_cr_ || !partial_.empty()) end_line(lines);
  pending_cr_ = false;
  cut_ = false;
}

}  // namespace quillmar
