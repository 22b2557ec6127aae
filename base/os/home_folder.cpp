/*
 * Expands a path whose first component starts with a tilde: the name after it selects the home
 * folder, and the remaining components are appended.
 */
#include "base/os/home_folder.hpp"

#include "base/os/native.hpp"
#include "base/path_text.hpp"

namespace quillmar {

std::optional<std::filesystem::path> expand_home(const std::filesystem::path& p) {
  if (p.empty() || p.has_root_name() || p.has_root_directory()) return p;
  auto it = p.begin();
  const std::string first = path_bytes(*it);
  if (first.empty() || first[0] != '~') return p;
  // A bare "~" passes an empty name, meaning the current user.
  auto home = native::home_folder_of(first.substr(1));
  if (!home) return std::nullopt;
  std::filesystem::path result = *home;
  for (++it; it != p.end(); ++it) result /= *it;
  return result;
}

}  // namespace quillmar
