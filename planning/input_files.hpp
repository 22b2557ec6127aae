#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quillmar {

inline constexpr std::array<std::string_view, 12> VIDEO_SUFFIXES = {".mp4", ".mkv", ".mov",  ".avi", ".flv", ".webm",
                                                                    ".m4v", ".ts",  ".m2ts", ".wmv", ".mpg", ".mpeg"};

// An existing regular file (links followed) with a video suffix in any case.
// An error when the system refuses to tell.
Result<bool> is_video_file(const std::filesystem::path& path);

// The folder's direct entries that are videos, sorted by lower-cased name in
// code point order (stable). An error when the folder or an entry cannot be
// examined.
Result<std::vector<std::filesystem::path>> collect_video_files(const std::filesystem::path& folder);

// Drops empty entries and later duplicates by case-free key, after expanding
// a leading "~".
std::vector<std::filesystem::path> dedupe_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace quillmar
