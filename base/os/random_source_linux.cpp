// Linux: the kernel's getrandom, any length in one call.
#include <sys/random.h>

#include <cerrno>

#include "base/os/random_source.hpp"
#include "base/os/system_error.hpp"

namespace quillmar {

Status fill_secure_random(unsigned char* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::getrandom(buffer + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{describe_errno(errno, "getrandom")};
    }
    filled += static_cast<std::size_t>(n);
  }
  return Done{};
}

}  // namespace quillmar
