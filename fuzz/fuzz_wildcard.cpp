// The one-folder wildcard matcher against a plain recursive reference.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "planning/wildcard.hpp"

namespace {

// match[i][j]: the first i pattern characters match the first j name bytes.
bool reference(std::string_view pattern, std::string_view name) {
  std::vector<std::vector<bool>> match(pattern.size() + 1, std::vector<bool>(name.size() + 1, false));
  match[0][0] = true;
  for (std::size_t i = 1; i <= pattern.size(); ++i)
    for (std::size_t j = 0; j <= name.size(); ++j)
      match[i][j] = pattern[i - 1] == '*' ? match[i - 1][j] || (j > 0 && match[i][j - 1])
                                          : j > 0 && match[i - 1][j - 1] && pattern[i - 1] == name[j - 1];
  return match[pattern.size()][name.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  // The caps keep the reference's table to at most 25 by 65 cells.
  const std::string_view pattern = input.substr(0, split).substr(0, 24);
  const std::string_view name = input.substr(split + 1).substr(0, 64);
  if (quillmar::NamePattern::wildcard(pattern).matches(name, quillmar::NameCase::exact) != reference(pattern, name))
    std::abort();
  // Folded matching has to equal exact matching after lower-casing both sides.
  if (quillmar::NamePattern::wildcard(pattern).matches(name, quillmar::NameCase::folded) !=
      quillmar::NamePattern::wildcard(quillmar::to_lower(pattern))
          .matches(quillmar::to_lower(name), quillmar::NameCase::exact))
    std::abort();
  return 0;
}
