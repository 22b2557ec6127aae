/*
 * Decides which files count as videos, lists those of a folder and removes repeated paths. A video
 * is told by its suffix and by being a regular file; the content is not read. Failures to examine
 * a folder or entry come back as a Result error, whereas dedupe_paths has no failure result.
 */
#include "planning/input_files.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_set>

#include "base/os/home_folder.hpp"
#include "base/os/native.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

bool has_video_suffix(std::string_view name) {
  const std::string suffix = to_lower(split_name(name).suffix);
  return std::find(VIDEO_SUFFIXES.begin(), VIDEO_SUFFIXES.end(), suffix) != VIDEO_SUFFIXES.end();
}

}  // namespace

Result<bool> is_video_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A link that loops, dangles or runs through a file is no video; only a
  // refused permission leaves the question open.
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
    return Error{describe(ec, path_display(path))};
  if (ec) return false;
  return fs::is_regular_file(status) && has_video_suffix(file_name_bytes(path));
}

Result<std::vector<fs::path>> collect_video_files(const fs::path& folder) {
  struct Entry {
    std::string key;
    fs::path path;
  };
  const auto listing = native::list_folder(folder);
  if (!listing) return Error{listing.error()};
  std::vector<Entry> found;
  for (const native::FolderEntry& entry : *listing) {
    const fs::path path = folder / path_from_bytes(entry.name);
    // A plain file is told by its name alone; a link is what it leads to.
    const auto video = entry.regular_file ? Result<bool>(has_video_suffix(entry.name)) : is_video_file(path);
    // One entry that cannot be examined fails the whole listing, so the caller does not get a list
    // with a silent gap.
    if (!video) return Error{video.error()};
    if (video.value()) found.push_back({to_lower(entry.name), path});
  }
  // Names that differ only in case have equal keys; the stable sort leaves them in listing order.
  std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<fs::path> paths;
  paths.reserve(found.size());
  for (Entry& e : found) paths.push_back(std::move(e.path));
  return paths;
}

std::vector<fs::path> dedupe_paths(const std::vector<fs::path>& paths) {
  std::unordered_set<std::string> seen;
  std::vector<fs::path> kept;
  for (const fs::path& raw : paths) {
    if (raw.empty()) continue;
    // When the home folder is unknown, the path is kept as written, not dropped.
    const fs::path expanded = expand_home(raw).value_or(raw);
    // The key serves only for comparison: the first spelling is the one kept, and input order is
    // preserved.
    if (seen.insert(case_free_key(expanded)).second) kept.push_back(expanded);
  }
  return kept;
}

}  // namespace quillmar
