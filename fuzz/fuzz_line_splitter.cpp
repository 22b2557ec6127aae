// Splitting a stream fed in arbitrary chunks gives the same lines as
// splitting it at once.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ffmpeg/line_splitter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t step = data[0] % 16 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string> whole, chunked;
  quillmar::LineSplitter once;
  once.feed(input, whole);
  once.finish(whole);

  quillmar::LineSplitter pieces;
  for (std::size_t i = 0; i < input.size(); i += step) pieces.feed(input.substr(i, step), chunked);
  pieces.finish(chunked);
  if (whole != chunked) std::abort();
  return 0;
}
