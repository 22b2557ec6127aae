/*
 * Decodes UTF-8 strictly and builds both validation and repair on that one decoder, so the two
 * agree on what is well formed. Their loops end because decode_utf8 moves pos forward by at least
 * one byte, even on a bad sequence.
 */
#include "base/utf8.hpp"

namespace quillmar {

char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller must ensure pos < text.size(); this first read is not checked.
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int length = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    // A lower second byte would be an overlong form: E0 9F BF would spell U+07FF, which fits in
    // two bytes.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    // F4 90 80 80 would already be 0x110000, past the last code point.
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++pos;
    return INVALID_CODE_POINT;
  }
  std::size_t i = pos + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= text.size()) {
      pos = i;
      return INVALID_CODE_POINT;
    }
    const unsigned char b = byte(i);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      // The offending byte is not consumed but decoded afresh: in E4 41, pos stops at 41 and the
      // letter A survives.
      pos = i;
      return INVALID_CODE_POINT;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
    } else if (decode_utf8(bytes, pos) == INVALID_CODE_POINT) {
      return false;
    }
  }
  return true;
}

std::string valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(bytes, pos);
    if (cp == INVALID_CODE_POINT) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace quillmar
