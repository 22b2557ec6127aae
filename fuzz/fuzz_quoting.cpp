// Both command-line quotings read back to the exact arguments: POSIX through
// a parser of the shell's quoting rules, Windows through the C runtime's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_line.hpp"
#include "support/command_line_parsers.hpp"

using Args = std::vector<std::string>;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Args args;
  for (std::size_t begin = 0;;) {
    const std::size_t end = input.find('\0', begin);
    args.emplace_back(input.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  if (parse_posix(quillmar::format_command(args, quillmar::Platform::posix)) != args) std::abort();
  if (parse_windows(quillmar::format_command(args, quillmar::Platform::windows)) != args) std::abort();
  return 0;
}
