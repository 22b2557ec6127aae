/*
 * Replaces a leading "~" or "~user" in a relative path with that user's home folder, which home_of
 * looks up in the platform's own way, and gives nullopt when no home can be found.
 */
#include "planning/home_folder.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace quillmar {

namespace {

#ifdef _WIN32
std::optional<std::filesystem::path> home_of(const std::string& user) {
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (!profile || !*profile) return std::nullopt;
  std::filesystem::path home(profile);
  if (user.empty()) return home;
  // Other users' profiles sit beside the current one.
  return home.parent_path() / std::filesystem::path(std::u8string(user.begin(), user.end()));
}
#else
std::optional<std::filesystem::path> home_of(const std::string& user) {
  // The strings that entry points to live in this buffer, so it must last until pw_dir has been
  // copied into the returned path.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (user.empty()) {
    // A set HOME takes precedence over the user database.
    if (const char* home = std::getenv("HOME")) return std::filesystem::path(home);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
      return std::nullopt;
  } else if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
             !found) {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}
#endif

}  // namespace

std::optional<std::filesystem::path> expand_home(const std::filesystem::path& p) {
  if (p.empty() || p.has_root_name() || p.has_root_directory()) return p;
  auto it = p.begin();
  const std::string first = it->string();
  if (first.empty() || first[0] != '~') return p;
  auto home = home_of(first.substr(1));
  if (!home) return std::nullopt;
  std::filesystem::path result = *home;
  // The remaining components follow the home folder: "~/v/a.mp4" with home /home/u gives
  // /home/u/v/a.mp4.
  for (++it; it != p.end(); ++it) result /= *it;
  return result;
}

}  // namespace quillmar
