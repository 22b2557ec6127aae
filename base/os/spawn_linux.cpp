// Linux (glibc) fast paths: one call each.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/os/posix_spawn_support.hpp"
#include "base/os/system_error.hpp"

namespace quillmar::spawn_support {

Result<std::pair<int, int>> cloexec_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error{describe_errno(errno, "pipe")};
  return std::pair{fds[0], fds[1]};
}

short extra_spawn_flags() { return 0; }

void close_stray_descriptors(posix_spawn_file_actions_t* actions, int lowest) {
  posix_spawn_file_actions_addclosefrom_np(actions, lowest);
}

}  // namespace quillmar::spawn_support
