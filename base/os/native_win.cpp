#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/os/native.hpp"
#include "base/os/windows_error.hpp"
#include "base/path_text.hpp"
#include "base/wide_text.hpp"

namespace quillmar::native {

// As Python's ntpath does it: the profile folder, and other users' profiles
// beside it.
std::optional<std::filesystem::path> home_folder_of(const std::string& user) {
  std::filesystem::path home;
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) {
    home = profile;
  } else {
    const wchar_t* drive = _wgetenv(L"HOMEDRIVE");
    const wchar_t* path = _wgetenv(L"HOMEPATH");
    if (!path || !*path) return std::nullopt;
    home = std::wstring(drive ? drive : L"") + path;
  }
  if (user.empty() || path_bytes(home.filename()) == user) return home;
  return home.parent_path() / path_from_bytes(user);
}

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide(name, name + std::char_traits<char>::length(name));  // names are ASCII
  const wchar_t* value = _wgetenv(wide.c_str());
  if (!value) return std::nullopt;
  return path_bytes(std::filesystem::path(value));
}

Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder) {
  const auto failed = [&](unsigned long error) { return Error{describe_windows_error(error, path_display(folder))}; };
  WIN32_FIND_DATAW data;
  const std::wstring pattern = (folder / L"*").native();
  // The basic information (no short names) in large batches: kinds and sizes
  // come with the names.
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return failed(GetLastError());
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry{path_bytes(std::filesystem::path(name))};
    entry.regular_file = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (entry.regular_file) entry.size = (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  const DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) return failed(error);
  return entries;
}

// Windows has no execute permission; the program search goes by PATHEXT.
bool may_execute(const std::filesystem::path&) { return true; }

}  // namespace quillmar::native
