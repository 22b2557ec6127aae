#include <cstdlib>
#include <string>

#include "base/native.hpp"

namespace quillmar::native {

std::string path_bytes(const std::filesystem::path& p) {
  const std::u8string u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path path_from_bytes(std::string_view bytes) {
  return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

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

// Windows has no execute permission; the program search goes by PATHEXT.
bool may_execute(const std::filesystem::path&) { return true; }

}  // namespace quillmar::native
