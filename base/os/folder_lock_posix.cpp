/*
 * Takes the folder's lock with flock on a file inside it. The lock belongs to the open descriptor,
 * so closing that in the destructor releases it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/os/folder_lock.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

FolderLock::Attempt FolderLock::take(const std::filesystem::path& folder) {
  Attempt attempt;
  const std::filesystem::path file = folder / FILE_NAME;
  // No link is followed: the lock file is this folder's own.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    attempt.error = describe_errno(errno, path_display(file));
    return attempt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as close may change errno.
    const int reason = errno;
    ::close(fd);
    attempt.busy = reason == EWOULDBLOCK;
    attempt.error = describe_errno(reason, path_display(file));
    return attempt;
  }
  // The temporary gives up its descriptor when moved from, so its destructor closes nothing.
  attempt.lock.emplace(FolderLock(fd));
  return attempt;
}

FolderLock::~FolderLock() {
  if (handle_ != NO_HANDLE) ::close(static_cast<int>(handle_));
}

}  // namespace quillmar
