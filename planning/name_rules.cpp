/*
 * Turns typed text and source names into single file-name parts and keeps them apart within one
 * folder. Both make_unique functions clean their input first, then look for a free name in the
 * caller's set and add the result to it. Names meant for one folder therefore have to share one
 * set.
 */
#include "planning/name_rules.hpp"

#include "base/text.hpp"

namespace quillmar {

namespace {

bool is_invalid_char(char c) { return INVALID_FILENAME_CHARS.find(c) != std::string_view::npos; }

std::string with_counter(const std::string& stem, int counter, const std::string& suffix) {
  return stem + "_" + std::to_string(counter) + suffix;
}

// Hands out `make(counter)` for the first counter from 2 whose name is free.
template <typename Make>
std::string first_free(const std::string& candidate, UsedNames& used, Make make) {
  // The set is searched and filled in lower case while the name keeps its spelling: with "clip"
  // taken, "Clip" comes out as "Clip_2".
  std::string name = candidate;
  for (int counter = 2; used.count(to_lower(name)); ++counter) name = make(counter);
  used.insert(to_lower(name));
  return name;
}

}  // namespace

std::string sanitize_filename_part(std::string_view name) {
  const std::string trimmed = trim(name);
  std::string replaced;
  replaced.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size();) {
    if (is_invalid_char(trimmed[i])) {
      while (i < trimmed.size() && is_invalid_char(trimmed[i])) ++i;
      replaced += '_';
    } else {
      replaced += trimmed[i++];
    }
  }
  // Dots and spaces go from both ends, so "..a:b." gives "a_b". A name with nothing else in it
  // becomes "slice", which keeps the result from being empty.
  const std::size_t begin = replaced.find_first_not_of(". ");
  if (begin == std::string::npos) return "slice";
  const std::size_t end = replaced.find_last_not_of(". ");
  return replaced.substr(begin, end - begin + 1);
}

std::string make_unique_stem(std::string_view base, UsedNames& used) {
  const std::string clean = sanitize_filename_part(base);
  return first_free(clean, used, [&](int counter) { return with_counter(clean, counter, ""); });
}

std::string make_unique_filename(std::string_view filename, UsedNames& used, Platform platform) {
  std::string_view name = filename;
  // A drive belongs to the start of the whole path, never to its last part.
  if (platform == Platform::windows && name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    name.remove_prefix(2);
  // Away from Windows a backslash is no separator; one in the stem stays there and becomes "_"
  // when the stem is cleaned.
  const std::size_t separator = platform == Platform::windows ? name.find_last_of("/\\") : name.find_last_of('/');
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);

  const NameParts parts = split_name(name);
  const std::string stem = sanitize_filename_part(parts.stem);
  const std::string suffix = parts.suffix.empty() ? std::string(".m3u8") : parts.suffix;
  // The counter goes before the suffix, so a second "list.m3u8" becomes "list_2.m3u8" and keeps
  // its extension.
  return first_free(stem + suffix, used, [&](int counter) { return with_counter(stem, counter, suffix); });
}

std::string normalize_playlist_name(std::string_view name) {
  std::string value = trim(name);
  if (value.empty()) value = DEFAULT_PLAYLIST_NAME;
  // The ending is compared without case: "List.M3U8" stays as it is, while "list.txt" becomes
  // "list.txt.m3u8".
  const std::string lower = to_lower(value);
  if (lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".m3u8") != 0) value += ".m3u8";
  return value;
}

}  // namespace quillmar
