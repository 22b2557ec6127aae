#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace quillmar {

// A whole file's bytes; failures read "{system description}: {path}".
Result<std::string> read_file_contents(const std::filesystem::path& path);

// Creates or truncates the file and writes `content` in full; a failure
// (a full disk) removes what was written and names the system's reason.
Status write_new_file(const std::filesystem::path& path, const std::string& content);

}  // namespace quillmar
