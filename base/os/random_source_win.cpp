/*
 * Fills a buffer from Windows' own random generator.
 */
#include <windows.h>

#include <bcrypt.h>

#include "base/os/random_source.hpp"

namespace quillmar {

Status fill_secure_random(unsigned char* buffer, std::size_t size) {
  // The null algorithm handle is allowed only together with the system-preferred flag.
  const NTSTATUS status = BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) return Error{"BCryptGenRandom failed"};
  return Done{};
}

}  // namespace quillmar
