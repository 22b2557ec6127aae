#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillmar {

// A folder the user chose, read as the videos it holds (as the selection
// lists them), with the log's line that says where they came from.
struct ChosenFolder {
  std::vector<std::filesystem::path> videos;
  std::string loaded_line;  // empty when it holds none
};

// The folder's error when it cannot be read.
Result<ChosenFolder> read_chosen_folder(const std::filesystem::path& folder);

}  // namespace quillmar
