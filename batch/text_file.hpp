#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace quillmar {

// A whole file's bytes; failures read "{system description}: {path}".
Result<std::string> read_file_contents(const std::filesystem::path& path);

// Written beside the target and moved over it, so the file is never left
// half-written.
Status replace_file_contents(const std::filesystem::path& path, const std::string& content);

}  // namespace quillmar
