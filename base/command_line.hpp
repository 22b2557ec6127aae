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

}  // namespace quillmar
