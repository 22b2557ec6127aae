#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillmar {

inline constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// n characters drawn uniformly and independently from ALPHABET.
Result<std::string> rand_token(std::size_t n = 8);

}  // namespace quillmar
