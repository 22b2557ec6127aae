/*
 * Matches a whole file name against a pattern held as a list of pieces. The factories build that
 * list, and matches goes through it once, keeping the set of positions in the name that the pieces
 * so far can reach, instead of backtracking. The name fits if its end is among them after the last
 * piece.
 */
#include "planning/wildcard.hpp"

#include "base/text.hpp"

namespace quillmar {

void NamePattern::add_wildcard_text(std::string_view text) {
  for (const char c : text) {
    if (c == '*') {
      // Neighbouring stars merge into one, and literal text continues across calls: "_*." followed
      // by "ts" leaves the pieces "_", star and ".ts".
      if (pieces_.empty() || pieces_.back().kind != Kind::star) pieces_.push_back({Kind::star, {}});
    } else {
      if (pieces_.empty() || pieces_.back().kind != Kind::literal) pieces_.push_back({Kind::literal, {}});
      pieces_.back().text += c;
    }
  }
}

NamePattern NamePattern::wildcard(std::string_view pattern) {
  NamePattern p;
  p.add_wildcard_text(pattern);
  return p;
}

NamePattern NamePattern::segment(std::string_view prefix, std::string_view ext) {
  NamePattern p;
  p.add_wildcard_text(prefix);
  p.add_wildcard_text("_*.");
  p.add_wildcard_text(ext);
  return p;
}

NamePattern NamePattern::numbered_segment(std::string_view prefix, std::string_view ext) {
  NamePattern p;
  p.add_wildcard_text(std::string(prefix) + "_");
  // Pattern text has no spelling for a digit run, so the piece is added directly. The "." after it
  // then starts a new literal.
  p.pieces_.push_back({Kind::digits, {}});
  p.add_wildcard_text(".");
  p.add_wildcard_text(ext);
  return p;
}

bool NamePattern::matches(std::string_view raw_name, NameCase names) const {
  const bool fold = names == NameCase::folded;
  const std::string name = fold ? to_lower(raw_name) : std::string(raw_name);
  // reachable[i]: the pieces so far can consume exactly the first i bytes.
  std::vector<char> reachable(name.size() + 1, 0), next(name.size() + 1, 0);
  reachable[0] = 1;
  for (const Piece& piece : pieces_) {
    std::fill(next.begin(), next.end(), 0);
    const std::string text = fold && piece.kind == Kind::literal ? to_lower(piece.text) : piece.text;
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (!reachable[i]) continue;
      switch (piece.kind) {
        case Kind::literal:
          if (name.compare(i, text.size(), text) == 0 && i + text.size() <= name.size()) next[i + text.size()] = 1;
          break;
        case Kind::star:
          // A star from the lowest reachable position covers whatever a later one could, so the
          // loop ends here.
          std::fill(next.begin() + static_cast<std::ptrdiff_t>(i), next.end(), 1);
          i = name.size();
          break;
        case Kind::digits: {
          std::size_t j = i;
          while (j < name.size() && name[j] >= '0' && name[j] <= '9') {
            ++j;
            // Each length from five up is marked, not just the longest, as a later piece may
            // itself begin with digits: "123456" from 0 marks 5 and 6.
            if (j - i >= 5) next[j] = 1;
          }
          break;
        }
      }
    }
    reachable.swap(next);
  }
  return reachable[name.size()] != 0;
}

}  // namespace quillmar
