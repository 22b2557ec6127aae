#pragma once

#include <string>
#include <vector>

#include "batch/folder_files.hpp"

// A folder of files of size 1 with these names, as a listing gives them.
inline quillmar::FolderFiles folder_of(const std::vector<std::string>& names) {
  std::vector<quillmar::native::FolderEntry> entries;
  entries.reserve(names.size());
  for (const std::string& name : names) entries.push_back({name, true, 1});
  return quillmar::FolderFiles::of(entries);
}
