/*
 * Turns file names into playlist lines and back; one escaping loop serves both the minimal and the
 * full encoding, and the decoder tolerates stray "%" signs.
 */
#include "batch/playlist_uri.hpp"

#include <algorithm>

namespace quillmar {

namespace {

bool encoded(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%' || c == '#' || c == '?'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string encode_where(std::string_view name, bool (*encode)(unsigned char)) {
  static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    // Unsigned, so that a UTF-8 byte such as 0xE5 shifts to table index 14 and not to a negative
    // one.
    const auto c = static_cast<unsigned char>(ch);
    if (encode(c)) {
      out += '%';
      out += HEX_DIGITS[c >> 4];
      out += HEX_DIGITS[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::string playlist_entry(std::string_view name) { return encode_where(name, encoded); }

std::string percent_encode_all(std::string_view name) {
  return encode_where(name, [](unsigned char) { return true; });
}

bool entry_is_encoded(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return encoded(static_cast<unsigned char>(c)); });
}

std::string decode_entry(std::string_view entry) {
  std::string out;
  out.reserve(entry.size());
  for (std::size_t i = 0; i < entry.size(); ++i) {
    // Both digits must be there: "%23" gives 2 * 16 + 3 = 35, "#", while "%2" and "%zz" are copied
    // as they stand.
    if (entry[i] == '%' && i + 2 < entry.size() && hex_value(entry[i + 1]) >= 0 && hex_value(entry[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(entry[i + 1]) * 16 + hex_value(entry[i + 2]));
      // Decoded output is not scanned again: "%2541" becomes "%41", not "A".
      i += 2;
    } else {
      out += entry[i];
    }
  }
  return out;
}

}  // namespace quillmar
