#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// Why ffmpeg failed, in one line for the user: the cause and what to do,
// read from its last lines (oldest first) for the common causes, or its last
// error line quoted when none of them matches. Empty when there is nothing
// to go on.
std::string failure_reason(const std::vector<std::string>& last_lines);

// Whether a line of ffmpeg's output is one of its progress lines, which
// carry no reason.
bool is_progress_line(std::string_view line);

}  // namespace quillmar
