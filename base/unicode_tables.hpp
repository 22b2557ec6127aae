#pragma once

#include <span>

namespace quillmar::unicode {

struct CodeRange {
  char32_t first;
  char32_t last;
};
struct SimpleMapping {
  char32_t from;
  char32_t to;
};
// A lower-case mapping to more than one code point (0 ends it early).
struct SpecialMapping {
  char32_t from;
  char32_t to[3];
};

// Sorted tables generated from ICU into unicode_tables.cpp.
extern const std::span<const CodeRange> WHITE_SPACE;
extern const std::span<const CodeRange> CASED;
extern const std::span<const CodeRange> CASE_IGNORABLE;
extern const std::span<const SimpleMapping> LOWER;
extern const std::span<const SpecialMapping> LOWER_SPECIAL;

}  // namespace quillmar::unicode
