/*
 * Walks the folder with error codes instead of exceptions, and drops the names already gathered if
 * the listing fails partway, so callers never get a partial list.
 */
#include "batch/folder_entries.hpp"

#include <system_error>

#include "base/path_text.hpp"

namespace quillmar {

std::vector<std::string> folder_entry_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) names.push_back(file_name_bytes(it->path()));
  if (ec) names.clear();
  return names;
}

}  // namespace quillmar
