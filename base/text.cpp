/*
 * Trims, lower-cases and splits UTF-8 text, and narrows fullwidth letters and digits. Trimming and
 * lower-casing decode code points and look them up in the Unicode tables by binary search, while
 * the other two work on bytes. Lower-casing takes a short way for ASCII and otherwise handles each
 * well-formed run by itself. Ill-formed bytes pass through unchanged.
 */
#include "base/text.hpp"

#include <algorithm>
#include <vector>

#include "base/unicode_tables.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace {

// The ranges must be sorted and disjoint: only the last one starting at or before cp can hold it.
bool in_ranges(std::span<const unicode::CodeRange> ranges, char32_t cp) {
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                   [](char32_t c, const unicode::CodeRange& r) { return c < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

template <typename Table>
auto find_mapping(Table table, char32_t cp) {
  // Needs a table sorted by from; null tells the caller to try the next table.
  const auto it =
      std::lower_bound(table.begin(), table.end(), cp, [](const auto& m, char32_t c) { return m.from < c; });
  return it != table.end() && it->from == cp ? &*it : nullptr;
}

constexpr char32_t CAPITAL_SIGMA = 0x03A3;

// Unicode's Final_Sigma context: a cased letter before (case-ignorable
// characters skipped) and none after. Case-ignorable wins over cased, as in
// ICU.
enum class CaseType { ignorable, cased, other };

CaseType case_type(char32_t cp) {
  if (in_ranges(unicode::CASE_IGNORABLE, cp)) return CaseType::ignorable;
  return in_ranges(unicode::CASED, cp) ? CaseType::cased : CaseType::other;
}

// The sigma ending "ΟΔΟΣ" is final, but a lone "Σ" is not, having no cased letter before it.
bool is_final_sigma(const std::vector<char32_t>& cps, std::size_t i) {
  bool before = false;
  // Testing before the decrement visits index 0 and ends without wrapping the unsigned k.
  for (std::size_t k = i; k-- > 0;) {
    const CaseType t = case_type(cps[k]);
    if (t == CaseType::ignorable) continue;
    before = t == CaseType::cased;
    break;
  }
  if (!before) return false;
  for (std::size_t k = i + 1; k < cps.size(); ++k) {
    const CaseType t = case_type(cps[k]);
    if (t == CaseType::ignorable) continue;
    return t != CaseType::cased;
  }
  return true;
}

void lower_valid_run(std::string_view run, std::string& out) {
  std::vector<char32_t> cps;
  for (std::size_t pos = 0; pos < run.size();) cps.push_back(decode_utf8(run, pos));
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t cp = cps[i];
    if (cp == CAPITAL_SIGMA) {
      append_utf8(out, is_final_sigma(cps, i) ? 0x03C2 : 0x03C3);
    } else if (const auto* special = find_mapping(unicode::LOWER_SPECIAL, cp)) {
      for (const char32_t c : special->to)
        if (c) append_utf8(out, c);
    } else if (const auto* simple = find_mapping(unicode::LOWER, cp)) {
      append_utf8(out, simple->to);
    } else {
      append_utf8(out, cp);
    }
  }
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool is_trim_space(char32_t cp) {
  // An ill-formed byte is never a space, so trim keeps it.
  return (cp >= 0x1C && cp <= 0x1F) || (cp != INVALID_CODE_POINT && in_ranges(unicode::WHITE_SPACE, cp));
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
      // pos is already past the code point. For " a b " begin is 1 and end 4, which keeps the
      // inner space.
      end = pos;
    }
  }
  return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string to_lower(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // Ill-formed bytes are copied as they are and split the text into runs
  // that are lower-cased on their own.
  std::string out;
  out.reserve(text.size());
  std::size_t run_start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (decode_utf8(text, pos) == INVALID_CODE_POINT) {
      // The run before the bad bytes goes out first to keep the order. Sigma's context therefore
      // does not reach across them.
      lower_valid_run(text.substr(run_start, start - run_start), out);
      out.append(text.substr(start, pos - start));
      run_start = pos;
    }
  }
  lower_valid_run(text.substr(run_start), out);
  return out;
}

NameParts split_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "a.tar.gz" splits into "a.tar" and ".gz"; ".profile" and "name." stay whole with an empty
  // extension.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::string halfwidth_letters_and_digits(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+FF10–U+FF3F are EF BC 90–BF, U+FF40–U+FF7F are EF BD 80–BF.
    if (i + 2 < text.size() && text[i] == '\xEF' && (text[i + 1] == '\xBC' || text[i + 1] == '\xBD')) {
      // The third byte carries the low six bits: EF BC A1 gives 0xFF00 + 0x21, fullwidth A.
      const auto cp = static_cast<char32_t>(0xFF00 + (text[i + 1] == '\xBD' ? 0x40 : 0) +
                                            (static_cast<unsigned char>(text[i + 2]) - 0x80));
      const bool digit = cp >= 0xFF10 && cp <= 0xFF19;
      const bool letter = (cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0xFF41 && cp <= 0xFF5A);
      if (digit || letter) {
        // Fullwidth forms lie in ASCII order from 0x21 on, so 0xFF21 becomes 0x41, "A".
        ascii += static_cast<char>(cp - 0xFF00 + 0x20);
        // With the loop's own step this passes all three bytes.
        i += 2;
        continue;
      }
    }
    // Other characters, fullwidth punctuation included, are copied byte by byte and stay intact.
    ascii += text[i];
  }
  return ascii;
}

}  // namespace quillmar
