/*
 * Carries out the file operations with POSIX calls and the C++ library, returning errno values as
 * error codes. Both writing functions share write_all and keep the first error they meet, then
 * undo their own partial work.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/os/file_ops.hpp"

namespace quillmar::file_ops {

namespace fs = std::filesystem;

namespace {

// Writes all of `content`; the errno of a failure, or 0.
int write_all(int fd, std::string_view content) {
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // A write may take only part of the content, so the loop goes on from `done`; an interrupted
    // one is repeated.
    if (n >= 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

}  // namespace

// The C++ library reports errno values here, which describe() reads.
std::error_code create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return ec;
}

std::error_code create_new(const fs::path& path, std::string_view content) {
  // O_EXCL makes a taken name fail here, before the unlink below could remove a file that was
  // already there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return {errno, std::generic_category()};
  int error = write_all(fd, content);
  // A late write error may show only on close, so it counts unless an earlier one is known.
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (!error) return {};
  ::unlink(path.c_str());
  return {error, std::generic_category()};
}

std::error_code append(const fs::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  // The length before writing, to which a failed append is cut back.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  int error = size < 0 ? errno : write_all(fd, content);
  if (error && size >= 0) static_cast<void>(::ftruncate(fd, size));
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (!error) return {};
  return {error, std::generic_category()};
}

std::error_code rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec;
}

}  // namespace quillmar::file_ops
