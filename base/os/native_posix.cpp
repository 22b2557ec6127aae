/*
 * Answers home folder, environment, folder listing and execute permission queries through POSIX
 * calls. The functions are independent and keep no state between calls. An unknown user or unset
 * variable gives an empty optional, while a failed listing gives an Error built from errno and the
 * folder's path.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/os/native.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"

namespace quillmar::native {

std::optional<std::filesystem::path> home_folder_of(const std::string& user) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (user.empty()) {
    // HOME wins over the user database, even when set but empty.
    if (const char* home = std::getenv("HOME")) return std::filesystem::path(home);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
  } else if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder) {
  const auto failed = [&](int error) { return Error{describe_errno(error, path_display(folder))}; };
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  // On success the stream owns fd, and closedir() closes it.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  std::vector<FolderEntry> entries;
  for (;;) {
    // readdir() returns null both at the end and on failure; only a cleared errno tells them
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry listed{std::string(name)};
    // Sizes come relative to the open folder: one short look-up each.
    if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
      // Some file systems report DT_UNKNOWN, so this look-up decides; if it fails, the entry stays
      // listed without a size.
      struct stat st {};
      if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        listed.regular_file = true;
        listed.size = static_cast<std::uintmax_t>(st.st_size);
      }
    }
    entries.push_back(std::move(listed));
  }
  // Saved before closedir() can change it; an error midway discards the entries read.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return failed(error);
  return entries;
}

bool may_execute(const std::filesystem::path& file) { return ::access(file.c_str(), X_OK) == 0; }

}  // namespace quillmar::native
