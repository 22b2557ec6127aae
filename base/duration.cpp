/*
 * Turns doubles into decimal text and back through std::to_chars and std::from_chars, so the
 * locale plays no part. Writing takes the shortest round-trip digits apart and lays them out again
 * according to the exponent. Reading first walks the text by hand to check its form and leaves
 * only the value to from_chars. Text typed in full-width characters is mapped to ASCII and then
 * goes through the same reader.
 */
#include "base/duration.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/text.hpp"

namespace quillmar {

std::string duration_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

  // Scientific form gives the shortest round-trip digits and the exponent.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string sci(buffer, result.ptr);

  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const std::size_t e = sci.find('e');
  // 12.5 arrives as "1.25e+01": the digits become "125" and the exponent 1, which is the power of
  // ten of the first digit.
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::stoi(sci.substr(e + 1));

  if (exponent < -4 || exponent >= 16) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "e-" : "e+";
    // The exponent has at least two digits: 1e-05, but 1e+100.
    if (magnitude < 10) out += "0";
    out += std::to_string(magnitude);
    return out;
  }
  std::string out;
  if (exponent < 0) {
    // 0.05 has the digits "5" and exponent -2, so one zero goes between the point and the 5.
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    // Exponent 1 means two digits before the point: "125" becomes "12.5", while "1" is padded to
    // "10.0".
    const auto int_digits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_digits) {
      out = digits + std::string(int_digits - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, int_digits) + "." + digits.substr(int_digits);
    }
  }
  return sign + out;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> read_duration(std::string_view raw) {
  const std::string text = trim(raw);
  std::size_t i = 0;
  bool negative = false;
  // from_chars refuses a leading plus, so the sign is taken off here and applied on return.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissa_begin = i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++int_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++frac_digits;
  }
  // Needing a digit also keeps out "inf" and "nan", which from_chars would accept.
  if (int_digits + frac_digits == 0) return std::nullopt;
  const std::size_t mantissa_end = i;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i == text.size() || !is_digit(text[i])) return std::nullopt;
    while (i < text.size() && is_digit(text[i])) {
      // Stops growing at nine digits, so however long the exponent is, it cannot overflow.
      if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  const std::string_view number(text.data() + mantissa_begin, text.size() - mantissa_begin);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal magnitude of the
    // first non-zero digit.
    const std::string_view mantissa(text.data() + mantissa_begin, mantissa_end - mantissa_begin);
    // Ends as the decimal place of the first non-zero digit. 1e400 gives 1 + 400, above 0, so
    // infinity; 0.001e-400 gives -2 - 400, so 0.
    long long position = static_cast<long long>(int_digits);  // digits before the point
    bool found = false;
    for (const char c : mantissa) {
      if (c == '.') continue;
      if (c != '0') {
        found = true;
        break;
      }
      --position;
    }
    if (!found || position + exponent <= 0) {
      value = 0.0;
    } else {
      value = std::numeric_limits<double>::infinity();
    }
  } else if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<double> read_typed_duration(std::string_view text) {
  // U+FF0E is EF BC 8E, U+FF10–U+FF19 are EF BC 90–99.
  std::string ascii;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBC') {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last == 0x8E || (last >= 0x90 && last <= 0x99)) {
        ascii += last == 0x8E ? '.' : static_cast<char>('0' + (last - 0x90));
        // Skips two of the three bytes; the loop's own step passes the third.
        i += 2;
        continue;
      }
    }
    ascii += text[i];
  }
  return read_duration(ascii);
}

}  // namespace quillmar
