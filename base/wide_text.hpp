#pragma once

#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace quillmar {

// The one conversion between UTF-16 (what Windows' API speaks) and the
// program's bytes, with one policy:
// - to bytes: UTF-8, where a lone surrogate (which NTFS names may hold) is
//   written in its three-byte form (WTF-8), so nothing is lost or refused;
// - from bytes: the inverse, and every byte that is not part of such a form
//   becomes U+FFFD.
// So a name read from the system goes back to it unchanged, and text shown
// to the user (valid_utf8) shows a lone surrogate as U+FFFD.
template <typename Char>
std::string wide_to_bytes(std::basic_string_view<Char> text) {
  static_assert(sizeof(Char) == 2, "UTF-16 code units");
  std::string out;
  out.reserve(text.size() * 3);

  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char32_t>(static_cast<char16_t>(text[i]));
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
      const auto low = static_cast<char32_t>(static_cast<char16_t>(text[i + 1]));
      if (low >= 0xDC00 && low < 0xE000) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, unit);
  }
  return out;
}

template <typename Char>
std::basic_string<Char> bytes_to_wide(std::string_view bytes) {
  static_assert(sizeof(Char) == 2, "UTF-16 code units");
  std::basic_string<Char> out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1Fu) : length == 3 ? (b & 0x0Fu) : (b & 0x07u);
    bool well_formed = length != 0 && i + length <= bytes.size();
    for (std::size_t k = 1; well_formed && k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      well_formed = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms and values past U+10FFFF are not text.
    static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    well_formed = well_formed && cp >= LEAST[length] && cp <= 0x10FFFF;
    if (!well_formed) {
      out += static_cast<Char>(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out += static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<Char>(cp);
    }
    i += length;
  }
  return out;
}

}  // namespace quillmar
