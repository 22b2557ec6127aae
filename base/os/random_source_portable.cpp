// Every POSIX system: getentropy (macOS, the BSDs, glibc) gives at most 256
// bytes a call.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#if defined(__APPLE__)
#include <sys/random.h>
#endif

#include "base/os/random_source.hpp"
#include "base/os/system_error.hpp"

namespace quillmar {

Status fill_secure_random(unsigned char* buffer, std::size_t size) {
  for (std::size_t filled = 0; filled < size;) {
    const std::size_t chunk = std::min<std::size_t>(size - filled, 256);
    if (::getentropy(buffer + filled, chunk) != 0) return Error{describe_errno(errno, "getentropy")};
    filled += chunk;
  }
  return Done{};
}

}  // namespace quillmar
