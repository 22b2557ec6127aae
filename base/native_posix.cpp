/*
 * Answers the POSIX side of questions about paths, home folders, the environment and execute
 * permission. Path bytes pass through without any conversion.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/native.hpp"

namespace quillmar::native {

std::string path_bytes(const std::filesystem::path& p) { return p.native(); }

std::filesystem::path path_from_bytes(std::string_view bytes) { return std::filesystem::path(std::string(bytes)); }

// An empty name means the current user, for whom HOME comes before the password database. A lookup
// can return 0 and still find nobody, hence the test of `found`.
std::optional<std::filesystem::path> home_folder_of(const std::string& user) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (user.empty()) {
    if (const char* home = std::getenv("HOME")) return std::filesystem::path(home);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
  } else if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  // pw_dir points into `buffer`, so the path copies it before the buffer goes.
  return std::filesystem::path(found->pw_dir);
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool may_execute(const std::filesystem::path& file) { return ::access(file.c_str(), X_OK) == 0; }

}  // namespace quillmar::native
