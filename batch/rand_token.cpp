/*
 * Fills a token from blocks of 64 secure random bytes, drawing another block while characters are
 * still missing; if a draw fails, the caller gets its error and no partial token.
 */
#include "batch/rand_token.hpp"

#include <array>

#include "base/os/random_source.hpp"

namespace quillmar {

Result<std::string> rand_token(std::size_t n) {
  std::string token;
  token.reserve(n);
  std::array<unsigned char, 64> bytes{};
  while (token.size() < n) {
    if (auto filled = fill_secure_random(bytes.data(), bytes.size()); !filled) return Error{filled.error()};
    for (const unsigned char b : bytes) {
      // 248 = 4 × 62: rejecting the rest keeps every character equally likely.
      if (b < 248 && token.size() < n) token += ALPHABET[b % ALPHABET.size()];
    }
  }
  return token;
}

}  // namespace quillmar
