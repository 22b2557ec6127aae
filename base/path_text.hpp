#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/os/path_bytes.hpp"

namespace quillmar {

// The path's string form as text for the log and the window: invalid bytes
// shown as U+FFFD.
std::string path_display(const std::filesystem::path& p);

// The last component's bytes.
std::string file_name_bytes(const std::filesystem::path& p);

// Canonical absolute form with links resolved as far as they exist, else the
// plain absolute form, lower-cased. Never fails.
std::string case_free_key(const std::filesystem::path& p);

}  // namespace quillmar
