/*
 * Turns one folder listing into a snapshot whose lookups run from memory, so files made or renamed
 * later do not show in it. Regular files fill the name list and the size map, while other entries
 * go only into the taken set. Names holding a line break are also kept apart and sorted once all
 * are added, because longest_with_break_at relies on that order.
 */
#include "batch/folder_files.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

bool holds_line_end(std::string_view name) { return name.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

FolderFiles FolderFiles::list(const fs::path& folder, NameCase names) { return of(native::list_folder(folder), names); }

FolderFiles FolderFiles::of(const Result<std::vector<native::FolderEntry>>& entries, NameCase names) {
  FolderFiles files(names);
  if (entries) {
    files.file_names_.reserve(entries->size());
    files.sizes_.reserve(entries->size());
    for (const native::FolderEntry& entry : *entries) {
      if (entry.regular_file)
        files.add_file(entry.name, entry.size);
      else
        files.add_other(entry.name);
    }
  }
  files.sort_breaks();
  return files;
}

void FolderFiles::add_file(std::string name, std::uintmax_t size) {
  // Under the exact rule is_taken finds files through sizes_, so only folded names need a key
  // here.
  if (names_ == NameCase::folded) taken_.insert(taken_key(name));
  if (holds_line_end(name)) with_breaks_.push_back(name);
  sizes_.emplace(name, size);
  file_names_.push_back(std::move(name));
}

void FolderFiles::sort_breaks() {
  std::sort(with_breaks_.begin(), with_breaks_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

// 0 means an empty file or an unknown name; contains tells them apart.
std::uintmax_t FolderFiles::size_of(std::string_view name) const {
  const auto found = sizes_.find(name);
  return found == sizes_.end() ? 0 : found->second;
}

std::string FolderFiles::taken_key(std::string_view name) const {
  return names_ == NameCase::folded ? to_lower(name) : std::string(name);
}

std::string_view FolderFiles::longest_with_break_at(std::string_view text) const {
  // Longest first, so the first match wins: of "a\nb" and "a", only names with breaks are here,
  // and "a\nb\nc" is tried before "a\nb". The view returned points into this object.
  for (const std::string& name : with_breaks_)
    if (text.starts_with(name) && (text.size() == name.size() || is_line_end(text[name.size()]))) return name;
  return {};
}

bool FolderFiles::starts_a_name_with_break(std::string_view name) const {
  return std::any_of(with_breaks_.begin(), with_breaks_.end(), [&](const std::string& longer) {
    // The strict size test keeps the index in range and stops a name matching itself.
    return longer.size() > name.size() && longer.starts_with(name) && is_line_end(longer[name.size()]);
  });
}

}  // namespace quillmar
