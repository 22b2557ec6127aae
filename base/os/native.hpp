#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

// The few file-system facts that differ per platform; implemented in
// native_posix.cpp and native_win.cpp.
namespace quillmar::native {

// The home folder of the current user (empty name) or of the named one.
std::optional<std::filesystem::path> home_folder_of(const std::string& user);

// An environment variable's value as path bytes, or nothing when it is unset.
// Windows keeps the environment in UTF-16; the narrow copy the C runtime
// offers is in the ANSI code page and loses every other character.
std::optional<std::string> environment_variable(const char* name);

// One entry of a folder as listed. Only a regular file (not a link, not a
// folder) has a size.
struct FolderEntry {
  std::string name;  // path bytes
  bool regular_file = false;
  std::uintmax_t size = 0;
};

// A folder's direct entries in the order the system lists them, with their
// kinds and sizes, in one pass: the one way the program lists a folder. A
// failure carries the system's reason.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

// Whether the system would let us run this regular file.
bool may_execute(const std::filesystem::path& file);

}  // namespace quillmar::native
