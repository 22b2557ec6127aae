#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/os/native.hpp"
#include "base/platform.hpp"
#include "base/result.hpp"

namespace quillmar {

// The regular files of one folder (exact name bytes) with their sizes,
// listed once, and the names of its other entries.
class FolderFiles {
 public:
  static FolderFiles list(const std::filesystem::path& folder, NameCase names = HOST_NAME_CASE);
  // The same from a listing already made; a failed one holds nothing.
  static FolderFiles of(const Result<std::vector<native::FolderEntry>>& listing, NameCase names = HOST_NAME_CASE);

  const std::vector<std::string>& names() const { return file_names_; }
  bool contains(std::string_view name) const { return sizes_.find(name) != sizes_.end(); }
  std::uintmax_t size_of(std::string_view name) const;
  // Whether a new entry of this name would meet an existing one.
  bool is_taken(std::string_view name) const {
    return (names_ == NameCase::exact && contains(name)) || taken_.count(taken_key(name)) != 0;
  }
  std::string taken_key(std::string_view name) const;
  // The longest name holding a line break that `text` starts with, followed
  // by the end of `text` or a line end; empty when there is none.
  std::string_view longest_with_break_at(std::string_view text) const;
  // Whether some name holding a line break starts with `name` and a line
  // end: written raw, `name` would read back as that longer name.
  bool starts_a_name_with_break(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  explicit FolderFiles(NameCase names) : names_(names) {}
  void add_file(std::string name, std::uintmax_t size);
  void add_other(const std::string& name) { taken_.insert(taken_key(name)); }
  void sort_breaks();

  NameCase names_;
  std::vector<std::string> file_names_;
  std::unordered_map<std::string, std::uintmax_t, Hash, std::equal_to<>> sizes_;
  std::unordered_set<std::string> taken_;  // other entries; folded, every name lower-cased
  std::vector<std::string> with_breaks_;   // longest first
};

}  // namespace quillmar
