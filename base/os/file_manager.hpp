#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace quillmar {

// Shows a folder in the desktop's file manager without waiting for it.
Status open_in_file_manager(const std::filesystem::path& folder);

}  // namespace quillmar
