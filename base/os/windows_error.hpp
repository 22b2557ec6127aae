#pragma once

#include <string>

namespace quillmar {

// "{the system's text for a Windows error code}: {what}".
std::string describe_windows_error(unsigned long error, const std::string& what);

}  // namespace quillmar
