#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar {

inline constexpr char32_t INVALID_CODE_POINT = 0xFFFFFFFF;

// Decodes one code point at `pos` and advances it. A byte that does not start
// a well-formed sequence yields INVALID_CODE_POINT and advances by the length
// of the maximal ill-formed subpart, as the Unicode standard recommends.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// Inline so that the UTF-16 conversion (header-only, also used by the
// test helpers) shares it.
inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The text with every ill-formed subpart replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace quillmar
