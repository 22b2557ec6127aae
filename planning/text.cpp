/*
 * Trims, lower-cases and splits names held as byte strings that need not be valid UTF-8. Trimming
 * and lower-casing step through the text with decode_utf8 and carry undecodable bytes over
 * unchanged, while ICU supplies the white-space and case rules. split_name works on bytes alone,
 * looking only for the last dot.
 */
#include "planning/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "planning/utf8.hpp"

namespace quillmar {

bool is_trim_space(char32_t cp) {
  // U+001C to U+001F lack Unicode's White_Space property, so ICU would not report them as space.
  if (cp >= 0x1C && cp <= 0x1F) return true;
  return cp != invalid_code_point && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last kept code point
  bool seen = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(text, pos);
    if (!is_trim_space(cp)) {
      if (!seen) begin = start;
      seen = true;
      // Moves only past kept code points, so inner spaces survive and trailing ones fall away: " a
      // b " ends with begin 1 and end 4, giving "a b".
      end = pos;
    }
  }
  return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

namespace {

std::string lower_valid_run(std::string_view run) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t u16_length = 0;
  u_strFromUTF8(nullptr, 0, &u16_length, run.data(), static_cast<int32_t>(run.size()), &status);
  // The sizing call has no buffer and so reports an overflow along with the length. ICU functions
  // do nothing when handed a failed status, so it must be cleared before the real conversion.
  status = U_ZERO_ERROR;
  std::vector<UChar> source(static_cast<std::size_t>(u16_length) + 1);
  u_strFromUTF8(source.data(), u16_length + 1, nullptr, run.data(), static_cast<int32_t>(run.size()),
                &status);
  // On a failure the run is returned with its case unchanged, so a name is never lost or cut
  // short.
  if (U_FAILURE(status)) return std::string(run);

  // Full lower-casing can lengthen a string (İ becomes i + U+0307).
  std::vector<UChar> lowered(static_cast<std::size_t>(u16_length) * 3 + 1);
  status = U_ZERO_ERROR;
  const int32_t lowered_length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()),
                                              source.data(), u16_length, "", &status);
  if (U_FAILURE(status)) return std::string(run);

  int32_t out_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &out_length, lowered.data(), lowered_length, &status);
  std::string out(static_cast<std::size_t>(out_length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), out_length, nullptr, lowered.data(), lowered_length, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::string(run);
  return out;
}

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string to_lower(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t run_start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // Valid text is lowered in whole runs, not one code point at a time, because some rules look
    // at the neighbours: a Greek capital sigma has another small form at the end of a word. The
    // undecodable bytes between runs are copied as they are.
    if (decode_utf8(text, pos) == invalid_code_point) {
      out += lower_valid_run(text.substr(run_start, start - run_start));
      out.append(text.substr(start, pos - start));
      run_start = pos;
    }
  }
  out += lower_valid_run(text.substr(run_start));
  return out;
}

NameParts split_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at the very start or end makes no suffix, so ".hidden" and "name." are all stem.
  // "a.b.ts" splits into "a.b" and ".ts", the dot staying with the suffix.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
    return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

}  // namespace quillmar
