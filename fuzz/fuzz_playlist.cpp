// The playlist rewrite keeps every line that is not a renamed segment and the
// number of lines; on Windows every line end is CR LF.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "batch/random_names.hpp"

namespace {

// Lines of rewritten text, each with its end: after LF, VT, FF, FS, GS, RS,
// NEL, LS and PS.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0, pos = 0;
  while (pos < text.size()) {
    const char32_t cp = quillmar::decode_utf8(text, pos);
    if (cp == 0x0A || cp == 0x0B || cp == 0x0C || (cp >= 0x1C && cp <= 0x1E) || cp == 0x85 || cp == 0x2028 ||
        cp == 0x2029) {
      lines.push_back(text.substr(begin, pos - begin));
      begin = pos;
    }
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const quillmar::NameMapping mapping{{"a_00000.ts", "RENAMED1.ts"}, {"a_00001.ts", "RENAMED2.ts"}};
  const std::string unchanged = quillmar::rewrite_playlist(input, {}, quillmar::Platform::posix);
  const std::string renamed = quillmar::rewrite_playlist(input, mapping, quillmar::Platform::posix);
  if (quillmar::rewrite_playlist(unchanged, {}, quillmar::Platform::posix) != unchanged) std::abort();

  const auto before = lines_of(unchanged), after = lines_of(renamed);
  if (before.size() != after.size()) std::abort();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const auto found = mapping.find(quillmar::trim(before[i]));
    if (found == mapping.end() || after[i] != found->second + "\n") std::abort();
  }

  const std::string windows = quillmar::rewrite_playlist(input, mapping, quillmar::Platform::windows);
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (windows[i] == '\n' && (i == 0 || windows[i - 1] != '\r')) std::abort();
  return 0;
}
