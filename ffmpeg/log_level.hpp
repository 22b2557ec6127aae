#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// ffmpeg runs with `-loglevel level+verbose`: each line it starts carries
// its level after the name of the part that wrote it,
// "[mov,mp4,… @ 0x…] [warning] stream 1, offset 0x…: partial file". A line
// with no such tag is the rest of a message whose text held a line break
// (a file name echoed), and never a fact.
enum class LogLevel { untagged, panic, fatal, error, warning, info, verbose, debug, trace };

struct LeveledLine {
  LogLevel level = LogLevel::untagged;
  std::string text;  // the line without its level tag, as ffmpeg shows it by default
};

LeveledLine read_level(std::string_view line);

// The lines ffmpeg shows at its default level; those below are read for the
// ledger, not logged.
inline bool shown_by_default(LogLevel level) { return level <= LogLevel::info; }

}  // namespace quillmar
