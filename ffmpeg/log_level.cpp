/*
 * Takes ffmpeg's level tag out of a log line. read_level steps over the writers' names, compares
 * what follows with the known tags and joins the text on both sides of the match; without a match
 * the line comes back whole, as untagged.
 */
#include "ffmpeg/log_level.hpp"

#include <array>
#include <utility>

namespace quillmar {

LeveledLine read_level(std::string_view line) {
  static constexpr std::array<std::pair<std::string_view, LogLevel>, 8> TAGS{{
      {"[panic] ", LogLevel::panic},
      {"[fatal] ", LogLevel::fatal},
      {"[error] ", LogLevel::error},
      {"[warning] ", LogLevel::warning},
      {"[info] ", LogLevel::info},
      {"[verbose] ", LogLevel::verbose},
      {"[debug] ", LogLevel::debug},
      {"[trace] ", LogLevel::trace},
  }};
  // The writers' names come first: "[name @ 0x…] ", one for a part and one
  // for its parent.
  std::size_t at = 0;
  while (at < line.size() && line[at] == '[') {
    const std::size_t close = line.find("] ", at);
    // Only brackets holding " @ " count as a name, so "[error] " ends the loop and is left for the
    // tag search.
    if (close == std::string_view::npos || line.substr(at, close - at).find(" @ ") == std::string_view::npos) break;
    at = close + 2;
  }
  for (const auto& [tag, level] : TAGS)
    if (line.substr(at).starts_with(tag)) {
      std::string text(line.substr(0, at));
      text.append(line.substr(at + tag.size()));
      return {level, std::move(text)};
    }
  return {LogLevel::untagged, std::string(line)};
}

}  // namespace quillmar
