#pragma once

#include <filesystem>

namespace quillmar {

// The folder that holds the running program's own file.
std::filesystem::path current_program_folder();

}  // namespace quillmar
