#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// Why ffmpeg failed, in one line for the user: the cause and what to do,
// read from its last lines (oldest first) and its first error for the
// common causes; else its first error quoted, which names the cause where
// the lines after it are its consequences; else its last error line. Empty
// when there is nothing to go on.
std::string failure_reason(const std::vector<std::string>& last_lines, const std::string& first_error = {});

// Whether a line of ffmpeg's output is one of its progress lines, which
// carry no reason.
bool is_progress_line(std::string_view line);

}  // namespace quillmar
