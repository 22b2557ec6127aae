/*
 * Carries out the file operations with Win32 calls and returns their codes in the system category.
 * Each code is read straight after the call that failed, because a later call may overwrite it.
 */
#include <windows.h>

#include <algorithm>

#include "base/os/file_ops.hpp"

namespace quillmar::file_ops {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// The failure value has every bit set, the folder bit too, so it is ruled out first. A plain file
// gives false, so create_folders still reports a name taken by one.
bool is_folder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes all of `content`; the system's code of a failure, or 0.
DWORD write_all(HANDLE file, std::string_view content) {
  for (std::size_t done = 0; done < content.size();) {
    DWORD written = 0;
    // WriteFile counts in 32 bits, so large content goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr)) return GetLastError();
    done += written;
  }
  return 0;
}

}  // namespace

std::error_code create_folders(const fs::path& folder) {
  // An empty path counts as done, being the parent of a bare relative name.
  if (folder.empty() || is_folder(folder)) return {};
  if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
  DWORD error = GetLastError();
  // A missing parent is made first and the folder tried again. For C:\a\b\c with only C:\a there,
  // the call for c fails, b is made, then c. A root has no relative path, which ends the
  // recursion.
  if (error == ERROR_PATH_NOT_FOUND && folder.has_relative_path() && folder.parent_path() != folder) {
    if (auto parent = create_folders(folder.parent_path())) return parent;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
    error = GetLastError();
  }
  // Made by someone else meanwhile: as good as made by us.
  if (error == ERROR_ALREADY_EXISTS && is_folder(folder)) return {};
  return {static_cast<int>(error), std::system_category()};
}

std::error_code create_new(const fs::path& path, std::string_view content) {
  // CREATE_NEW fails on any existing entry, a link or junction included.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  DWORD error = write_all(file, content);
  if (!CloseHandle(file) && !error) error = GetLastError();
  if (!error) return {};
  // Comes after CloseHandle: the file was opened without sharing, so it could not be deleted while
  // open.
  DeleteFileW(path.c_str());
  return {static_cast<int>(error), std::system_category()};
}

std::error_code append(const fs::path& path, std::string_view content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  LARGE_INTEGER size{};
  DWORD error = 0;
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, size, nullptr, FILE_BEGIN))
    error = GetLastError();
  else
    error = write_all(file, content);
  if (error && SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) SetEndOfFile(file);
  if (!CloseHandle(file) && !error) error = GetLastError();
  if (!error) return {};
  return {static_cast<int>(error), std::system_category()};
}

std::error_code rename(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a copy.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return last_error();
}

}  // namespace quillmar::file_ops
