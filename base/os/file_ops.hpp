#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

// The file operations whose failure the user reads, each returning the
// system's own code, ready for describe(). On Windows they call Win32
// directly: the C++ library there files some Win32 codes as errno values
// ("Input/output error" for a refused rename). Implemented in
// file_ops_posix.cpp and file_ops_win.cpp.
namespace quillmar::file_ops {

// Creates the folder and any missing parents; an existing folder is fine.
std::error_code create_folders(const std::filesystem::path& folder);

// Creates a new file holding `content`, never through a link and never over
// anything that is there: a name already taken is an error. A failure (a
// full disk) removes what was written.
std::error_code create_new(const std::filesystem::path& path, std::string_view content);

// Appends `content` to an existing file (on POSIX never through a link); a
// failure (a full disk) cuts the file back to what it held.
std::error_code append(const std::filesystem::path& path, std::string_view content);

// Renames a file, replacing the target if it exists.
std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillmar::file_ops
