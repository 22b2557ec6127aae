#pragma once

#include <string>
#include <vector>

#include "base/platform.hpp"

namespace quillmar {

// One argument quoted the way the platform's command line reads it back.
std::string quote_argument(const std::string& arg, Platform platform = HOST_PLATFORM);

// The argument list as one line: on Windows the Microsoft C runtime quoting
// (also the child's real command line), elsewhere POSIX shell quoting.
std::string format_command(const std::vector<std::string>& args, Platform platform = HOST_PLATFORM);

// A Windows command line as cmd can be given it: where cmd would read
// %NAME% as a variable (a folder named %USERPROFILE%), one letter of NAME is
// set off (^x outside quotes, "x" inside), so cmd expands nothing while the
// C runtime reads the same arguments. A line with no such pair comes back
// unchanged.
std::string guard_cmd_variables(const std::string& line);

}  // namespace quillmar
