#include "ffmpeg/line_splitter.hpp"

#include "base/utf8.hpp"

namespace quillmar {

void LineSplitter::emit(std::vector<std::string>& lines) {
  lines.push_back(valid_utf8(partial_));
  partial_.clear();
}

void LineSplitter::feed(std::string_view chunk, std::vector<std::string>& lines) {
  std::size_t i = 0;
  if (pending_cr_ && !chunk.empty()) {
    pending_cr_ = false;
    emit(lines);
    if (chunk[0] == '\n') i = 1;
  }
  while (i < chunk.size()) {
    const std::size_t end = chunk.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      partial_.append(chunk.substr(i));
      return;
    }
    partial_.append(chunk.substr(i, end - i));
    if (chunk[end] == '\n') {
      emit(lines);
      i = end + 1;
    } else if (end + 1 == chunk.size()) {
      pending_cr_ = true;
      return;
    } else {
      emit(lines);
      i = chunk[end + 1] == '\n' ? end + 2 : end + 1;
    }
  }
}

void LineSplitter::finish(std::vector<std::string>& lines) {
  if (pending_cr_ || !partial_.empty()) emit(lines);
  pending_cr_ = false;
}

}  // namespace quillmar
