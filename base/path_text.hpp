#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmar {

namespace fs = std::filesystem;

// A path's exact bytes: the native bytes on POSIX, UTF-8 on Windows. This is
// what goes into child argument lists, so names that are not valid UTF-8
// reach ffmpeg unchanged.
std::string path_bytes(const fs::path& p);
fs::path path_from_bytes(std::string_view bytes);

// The path's string form as text for the log and the window: invalid bytes
// shown as U+FFFD.
std::string path_display(const fs::path& p);

// The last component's bytes.
std::string file_name_bytes(const fs::path& p);

// Canonical absolute form with links resolved as far as they exist, else the
// plain absolute form, lower-cased. Never fails.
std::string case_free_key(const fs::path& p);

}  // namespace quillmar
