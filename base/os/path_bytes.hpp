#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmar {

// A path's exact bytes: the native bytes on POSIX, UTF-8 on Windows. This is
// what goes into child argument lists, so names that are not valid UTF-8
// reach ffmpeg unchanged. Implemented in path_bytes_posix.cpp and
// path_bytes_win.cpp.
std::string path_bytes(const std::filesystem::path& p);
std::filesystem::path path_from_bytes(std::string_view bytes);

}  // namespace quillmar
