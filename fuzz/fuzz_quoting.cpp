// Both command-line quotings read back to the exact arguments: POSIX through
// a parser of the shell's quoting rules, Windows through the C runtime's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ffmpeg/command_display.hpp"

namespace {

using Args = std::vector<std::string>;

Args parse_posix(const std::string& line) {
  Args args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string arg;
    while (i < line.size() && line[i] != ' ') {
      if (line[i] == '\'') {
        const std::size_t end = line.find('\'', i + 1);
        if (end == std::string::npos) std::abort();
        arg += line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else if (line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        if (end == std::string::npos) std::abort();
        arg += line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

Args parse_windows(const std::string& line) {
  Args args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < n && line[i] == '\\') ++backslashes, ++i;
      if (i < n && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace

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
  // The C runtime cannot carry a NUL, and neither can a Windows command line.
  if (parse_windows(quillmar::format_command(args, quillmar::Platform::windows)) != args) std::abort();
  return 0;
}
