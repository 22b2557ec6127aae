#pragma once

#include <cstddef>

#include "base/result.hpp"

namespace quillmar {

// Fills the buffer from the system's cryptographically strong source.
Status fill_secure_random(unsigned char* buffer, std::size_t size);

}  // namespace quillmar
