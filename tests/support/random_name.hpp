/*
 * Checks a generated name by its length, ending and alphabet, since its value can't be predicted.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Eight ASCII letters or digits followed by `suffix`.
inline bool is_random_name(std::string_view name, std::string_view suffix = "") {
  // The size test comes first because substr(8) throws on a shorter name.
  if (name.size() != 8 + suffix.size() || name.substr(8) != suffix) return false;
  return std::all_of(name.begin(), name.begin() + 8,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}
