#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// Unicode White_Space plus the four separator controls U+001C..U+001F.
bool is_trim_space(char32_t cp);

// Removes trimming white space from both ends. Bytes that are not valid UTF-8
// are never white space and are kept as they are.
std::string trim(std::string_view text);

// Unicode's full default lower-case mapping, the same in every locale (final
// sigma included; not case folding, so ß stays). Ill-formed bytes are copied
// unchanged, so two different byte strings never collapse into one because of
// them.
std::string to_lower(std::string_view text);

// Full-width Latin letters and digits (U+FF10–U+FF19, U+FF21–U+FF3A,
// U+FF41–U+FF5A), as an input method in full-width mode types them, read as
// their ASCII forms; everything else stays as it is.
std::string halfwidth_letters_and_digits(std::string_view text);

struct NameParts {
  std::string stem;
  std::string suffix;  // from the last full stop, or empty
};

// Splits a file name: the suffix starts at the last full stop unless that full
// stop is the name's first or last character.
NameParts split_name(std::string_view name);

}  // namespace quillmar
