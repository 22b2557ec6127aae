#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/platform.hpp"

namespace quillmar {

// A one-folder name pattern: literal text, "*" for any run of characters, and
// (for segment names) a run of at least five decimal digits.
class NamePattern {
 public:
  // "*" is the only wildcard character; everything else is literal.
  static NamePattern wildcard(std::string_view pattern);
  // {prefix}_*.{ext}: every segment of a prefix, whatever its counter.
  static NamePattern segment(std::string_view prefix, std::string_view ext);
  // {prefix}_{five or more digits}.{ext}; "*" in prefix or ext stays a wildcard.
  static NamePattern numbered_segment(std::string_view prefix, std::string_view ext);

  bool matches(std::string_view name, NameCase names = HOST_NAME_CASE) const;

 private:
  enum class Kind { literal, star, digits };
  struct Piece {
    Kind kind;
    std::string text;
  };
  void add_wildcard_text(std::string_view text);

  std::vector<Piece> pieces_;
};

}  // namespace quillmar
