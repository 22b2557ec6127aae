#include "batch/cleanup.hpp"

#include <filesystem>
#include <system_error>

#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "batch/folder_entries.hpp"
#include "batch/wildcard.hpp"
#include "planning/name_rules.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

void remove_matching(const fs::path& folder, const NamePattern& pattern, const std::unordered_set<std::string>& inputs,
                     Platform platform) {
  for (const std::string& name : folder_entry_names(folder)) {
    if (!pattern.matches(name, platform)) continue;
    const fs::path entry = folder / path_from_bytes(name);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(entry, ec)) || ec) continue;
    if (inputs.count(case_free_key(entry))) continue;
    fs::remove(entry, ec);
  }
}

}  // namespace

Status cleanup_previous_outputs(const SliceTask& task, const RunSettings& settings,
                                const std::unordered_set<std::string>& inputs, Platform platform) {
  std::error_code ec;
  fs::create_directories(task.outdir, ec);
  if (ec) return Error{valid_utf8(ec.message()) + ": " + path_display(task.outdir)};

  const fs::path parent = task.outdir.parent_path();
  const bool dedicated = file_name_bytes(parent) == OUTDIR_NAME;
  const fs::path legacy_outdir = dedicated ? parent : task.outdir;
  const auto own_segments = NamePattern::segment(task.prefix, settings.ext);
  const auto playlists = NamePattern::wildcard("*.m3u8");

  if (dedicated) {
    remove_matching(task.outdir, NamePattern::wildcard("*." + settings.ext), inputs, platform);
    remove_matching(task.outdir, playlists, inputs, platform);
    remove_matching(legacy_outdir, own_segments, inputs, platform);
    remove_matching(legacy_outdir, playlists, inputs, platform);
  } else {
    remove_matching(task.outdir, own_segments, inputs, platform);
    if (settings.make_m3u8 && !task.playlist_name.empty()) {
      const fs::path playlist = task.outdir / path_from_bytes(task.playlist_name);
      if (!fs::is_directory(fs::symlink_status(playlist, ec)) && !inputs.count(case_free_key(playlist)))
        fs::remove(playlist, ec);
    }
  }
  return Done{};
}

}  // namespace quillmar
