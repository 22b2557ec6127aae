#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "base/platform.hpp"

namespace quillmar {

// Characters that no file name may carry on any desktop; a run of them
// becomes one "_".
inline constexpr std::string_view INVALID_FILENAME_CHARS = "\\/:*?\"<>|";

inline constexpr std::string_view OUTDIR_NAME = "out_slices";
inline constexpr std::string_view DEFAULT_SEGMENT_SECONDS = "10";
inline constexpr std::string_view DEFAULT_PLAYLIST_NAME = "playlist.m3u8";

// Lower-cased names already handed out in one folder.
using UsedNames = std::unordered_set<std::string>;

std::string sanitize_filename_part(std::string_view name);
std::string make_unique_stem(std::string_view base, UsedNames& used);
std::string make_unique_filename(std::string_view filename, UsedNames& used, Platform platform = HOST_PLATFORM);
std::string normalize_playlist_name(std::string_view name);

}  // namespace quillmar
