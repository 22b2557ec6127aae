#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace quillmar {

// A whole file's bytes; failures read "{system description}: {path}".
Result<std::string> read_file_contents(const std::filesystem::path& path);

// Writes `content` in full into a new file of that name, after removing
// whatever stands there (a link or a pipe included) without following it;
// nothing is ever written through a link. A folder there, or a failure (a
// full disk), is an error that names the system's reason; what was written
// is removed.
Status write_new_file(const std::filesystem::path& path, const std::string& content);

}  // namespace quillmar
