#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmar {

// The names (exact bytes) of a folder's direct entries; none when the folder
// cannot be listed.
std::vector<std::string> folder_entry_names(const std::filesystem::path& folder);

}  // namespace quillmar
