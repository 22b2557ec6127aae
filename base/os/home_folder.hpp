#pragma once

#include <filesystem>
#include <optional>

namespace quillmar {

// Replaces a leading "~" or "~user" component (only on a path without root or
// drive) by that user's home folder. Paths without one come back unchanged;
// nullopt when the home folder cannot be determined.
std::optional<std::filesystem::path> expand_home(const std::filesystem::path& p);

}  // namespace quillmar
