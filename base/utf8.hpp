#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar {

inline constexpr char32_t invalid_code_point = 0xFFFFFFFF;

// Decodes one code point at `pos` and advances it. A byte that does not start
// a well-formed sequence yields invalid_code_point and advances by the length
// of the maximal ill-formed subpart, as the Unicode standard recommends.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t cp);

// The text with every ill-formed subpart replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace quillmar
