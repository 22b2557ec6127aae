// Every POSIX system: calls that macOS, the BSDs and Linux all have.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "base/os/posix_spawn_support.hpp"
#include "base/os/system_error.hpp"

namespace quillmar::spawn_support {

namespace {

bool inherited_on_exec(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && !(flags & FD_CLOEXEC);
}

}  // namespace

std::vector<int> inheritable_descriptors(const std::filesystem::path& fd_folder) {
  std::vector<int> found;
  // A folder of descriptors is only true when a file system of its own
  // serves it (fdescfs, procfs); FreeBSD's /dev/fd without fdescfs lists
  // 0 to 2 whatever is open.
  struct stat folder {
  }, parent{};
  const bool served = ::stat(fd_folder.c_str(), &folder) == 0 &&
                      ::stat(fd_folder.parent_path().c_str(), &parent) == 0 && folder.st_dev != parent.st_dev;
  if (DIR* d = served ? ::opendir(fd_folder.c_str()) : nullptr) {
    const int own = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
      char* end = nullptr;
      const long fd = std::strtol(e->d_name, &end, 10);
      if (*end == '\0' && fd > STDERR_FILENO && fd != own && fd <= INT_MAX && inherited_on_exec(static_cast<int>(fd)))
        found.push_back(static_cast<int>(fd));
    }
    ::closedir(d);
    return found;
  }
  const long limit = ::sysconf(_SC_OPEN_MAX);
  for (long fd = STDERR_FILENO + 1; fd < (limit > 0 ? limit : 1024); ++fd)
    if (inherited_on_exec(static_cast<int>(fd))) found.push_back(static_cast<int>(fd));
  return found;
}

// Made close-on-exec in the same call where the system can: the list of
// strays is taken before a spawn, not atomically with it, so a pipe another
// thread opens in between would otherwise reach that child.
Result<std::pair<int, int>> cloexec_pipe() {
  int fds[2];
#ifdef QUILLMAR_HAVE_PIPE2
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error{describe_errno(errno, "pipe")};
  return std::pair{fds[0], fds[1]};
#else
  if (::pipe(fds) != 0) return Error{describe_errno(errno, "pipe")};
  for (const int fd : fds) {
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      return Error{describe_errno(error, "pipe")};
    }
  }
  return std::pair{fds[0], fds[1]};
#endif
}

// Only Linux tells a child to end with its parent here: elsewhere a child
// runs on until it is ended.
Result<pid_t> start_child(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup,
                          bool search_path, bool /*bound*/) {
  return posix_spawn_child(program, argv, setup, search_path);
}

#ifdef __APPLE__
// Every descriptor not set up by a file action closes on exec.
short extra_spawn_flags() { return POSIX_SPAWN_CLOEXEC_DEFAULT; }

void close_stray_descriptors(posix_spawn_file_actions_t*, int) {}
#else
short extra_spawn_flags() { return 0; }

void close_stray_descriptors(posix_spawn_file_actions_t* actions, int lowest) {
  for (const int fd : inheritable_descriptors("/dev/fd"))
    if (fd >= lowest) posix_spawn_file_actions_addclose(actions, fd);
}
#endif

}  // namespace quillmar::spawn_support
