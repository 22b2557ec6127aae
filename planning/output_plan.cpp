/*
 * Plans which folder each selected input's slices go to and what they are called, without creating
 * anything on disk. A single input writes straight into OUTDIR_NAME beside it; several get a
 * sub-folder each beneath that, named after the input. build_slice_tasks takes these folders in
 * input order and hands out prefixes and playlist names per folder key. The preview is drawn from
 * the same plan, so the folder it shows is the one the task uses.
 */
#include "planning/output_plan.hpp"

#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "planning/name_rules.hpp"

namespace fs = std::filesystem;

namespace quillmar {

namespace {

constexpr std::string_view EMPTY_PREVIEW = "自动输出到每个源文件目录下的 out_slices";
constexpr std::string_view MANY_PREVIEW = "多个目录：分别输出到各自目录下的 out_slices\\文件名";

std::string stem_bytes(const fs::path& p) { return split_name(file_name_bytes(p)).stem; }

fs::path root_of(const fs::path& input) { return input.parent_path() / OUTDIR_NAME; }

// `path` keeps the spelling to write to; `key` is the lower-cased form by which different
// spellings of one folder find the same set of used names.
struct PlannedDir {
  fs::path path;
  std::string key;
};

}  // namespace

// Output folders with their case-free keys. A sub-folder's key is derived
// from its root's (keyed once per source folder) unless the sub-folder is a
// link, which only the full lookup resolves.
std::vector<PlannedDir> plan_output_dirs(const std::vector<fs::path>& inputs) {
  if (inputs.empty()) return {};
  if (inputs.size() == 1) {
    const fs::path root = root_of(inputs.front());
    return {{root, case_free_key(root)}};
  }
  struct Root {
    std::string key;
    bool exists = false;
  };
  // The first map goes by the parent folder as spelled, the second by the root's resolved key. Two
  // spellings of one folder are thus looked up twice but still share one set of sub-folder names.
  std::unordered_map<std::string, Root> root_by_parent;
  std::unordered_map<std::string, UsedNames> used_by_root;
  std::vector<PlannedDir> out;
  out.reserve(inputs.size());
  const std::string separator = path_bytes(fs::path("/").make_preferred());
  for (const fs::path& input : inputs) {
    const fs::path root = root_of(input);
    auto [it, inserted] = root_by_parent.try_emplace(path_bytes(input.parent_path()));
    if (inserted) {
      std::error_code ec;
      // symlink_status does not follow a link at the root itself. A root that does not exist yet
      // can hold no links, so its sub-folders skip the link check below.
      it->second = {case_free_key(root), fs::exists(fs::symlink_status(root, ec))};
    }
    // For clip.mp4 and Clip.mkv in one folder the sub-folders are "clip" and "Clip_2", which stay
    // apart even where the file system ignores case.
    const std::string sub = make_unique_stem(stem_bytes(input), used_by_root[it->second.key]);
    fs::path outdir = root / path_from_bytes(sub);
    std::error_code ec;
    std::string key = it->second.exists && fs::is_symlink(fs::symlink_status(outdir, ec))
                          ? case_free_key(outdir)
                          : it->second.key + separator + to_lower(sub);
    out.push_back({std::move(outdir), std::move(key)});
  }
  return out;
}

std::vector<fs::path> build_output_dirs(const std::vector<fs::path>& inputs) {
  std::vector<fs::path> paths;
  for (PlannedDir& dir : plan_output_dirs(inputs)) paths.push_back(std::move(dir.path));
  return paths;
}

std::vector<fs::path> distinct_folders(const std::vector<fs::path>& folders) {
  std::unordered_set<std::string> seen;
  std::vector<fs::path> out;
  for (const fs::path& folder : folders)
    if (seen.insert(to_lower(path_bytes(folder))).second) out.push_back(folder);
  return out;
}

std::string build_outdir_preview(const std::vector<fs::path>& inputs) {
  if (inputs.empty()) return std::string(EMPTY_PREVIEW);
  const auto folders = distinct_folders(build_output_dirs(inputs));
  if (folders.size() == 1) return path_display(folders.front());
  return std::string(MANY_PREVIEW);
}

std::vector<SliceTask> build_slice_tasks(const std::vector<fs::path>& inputs, std::string_view raw_prefix,
                                         std::string_view playlist_name, bool make_m3u8) {
  const std::size_t total = inputs.size();
  const std::string prefix_text = trim(raw_prefix);
  const std::string playlist_base = make_m3u8 ? normalize_playlist_name(playlist_name) : std::string();
  // One entry for each input, in the same order, so that index i below means the same input in
  // both lists.
  const std::vector<PlannedDir> outdirs = plan_output_dirs(inputs);

  std::unordered_map<std::string, UsedNames> prefixes_by_folder(total);
  std::unordered_map<std::string, UsedNames> playlists_by_folder(make_m3u8 ? total : 0);
  std::vector<SliceTask> tasks;
  tasks.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const std::string& key = outdirs[i].key;
    std::string base;
    // With the prefix "cut", one input gives "cut", while a.mp4 and b.mp4 give "cut_a" and
    // "cut_b". Without a prefix the source's stem stands alone.
    if (prefix_text.empty()) {
      base = stem_bytes(inputs[i]);
    } else if (total == 1) {
      base = prefix_text;
    } else {
      base = prefix_text + "_" + stem_bytes(inputs[i]);
    }
    // Prefixes and playlists draw on separate sets, so a name taken by one does not force a
    // counter onto the other.
    std::string prefix = make_unique_stem(base, prefixes_by_folder[key]);
    std::string playlist = make_m3u8 ? make_unique_filename(playlist_base, playlists_by_folder[key]) : std::string();
    tasks.push_back({inputs[i], outdirs[i].path, std::move(prefix), std::move(playlist)});
  }
  return tasks;
}

}  // namespace quillmar
