#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmar {

// A path's exact bytes: the native bytes on POSIX, UTF-8 on Windows. This is
// what goes into child argument lists, so names that are not valid UTF-8
// reach ffmpeg unchanged. Defined per platform in base/os/path_bytes_*.cpp.
std::string path_bytes(const std::filesystem::path& p);
std::filesystem::path path_from_bytes(std::string_view bytes);

// The path's string form as text for the log and the window: invalid bytes
// shown as U+FFFD.
std::string path_display(const std::filesystem::path& p);

// The last component's bytes.
std::string file_name_bytes(const std::filesystem::path& p);

// Canonical absolute form with links resolved as far as they exist, else the
// plain absolute form. Never fails.
std::filesystem::path real_path(const std::filesystem::path& p);

// real_path's string form, lower-cased.
std::string case_free_key(const std::filesystem::path& p);

}  // namespace quillmar
