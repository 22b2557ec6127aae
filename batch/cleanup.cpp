#include "batch/cleanup.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/os/file_ops.hpp"
#include "base/os/folder_lock.hpp"
#include "base/os/native.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "batch/job_output.hpp"
#include "batch/text_file.hpp"
#include "batch/texts.hpp"
#include "planning/ladder.hpp"
#include "planning/name_rules.hpp"
#include "planning/task_files.hpp"
#include "planning/wildcard.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// Folders, entries that cannot be looked at, the batch's inputs and the
// folder's lock file (whatever the extension's pattern) are never deleted.
bool spared(const fs::path& entry, const std::unordered_set<std::string>& inputs) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(entry, ec)) || ec || entry.filename() == FolderLock::FILE_NAME ||
         inputs.count(case_free_key(entry));
}

// Removes the file unless the rules above spare it; a file that cannot be
// removed stays, and a later step says what is left.
void remove_unless_spared(const fs::path& entry, const std::unordered_set<std::string>& inputs) {
  std::error_code ec;
  if (!spared(entry, inputs)) fs::remove(entry, ec);
}

using Listing = Result<std::vector<native::FolderEntry>>;

// A folder's entries, listed once for all of a clean-up's patterns; what one
// pattern removed is simply gone for the next.
void remove_matching(const fs::path& folder, const Listing& listing, const NamePattern& pattern,
                     const std::unordered_set<std::string>& inputs, NameCase names) {
  if (!listing) return;
  for (const native::FolderEntry& listed : *listing) {
    if (!pattern.matches(listed.name, names)) continue;
    const fs::path entry = folder / path_from_bytes(listed.name);
    remove_unless_spared(entry, inputs);
  }
}

// A per-input folder is emptied only when it is a folder of its own inside
// out_slices: not a link, and really located there. Anything else is
// treated like the shared folder, so nothing is bulk-deleted elsewhere.
bool really_inside(const fs::path& folder, const fs::path& parent) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(folder, ec)) || ec) return false;
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path real_parent = fs::canonical(parent, ec);
  return !ec && real.parent_path() == real_parent;
}

// Random renaming gives names no pattern knows; the previous playlist, and
// the new one a run that was killed while renaming left under its temporary
// name, list them. Only regular files of the random shape are deleted.
void remove_listed_random_segments(const SliceTask& task, const RunSettings& settings, const TaskFiles& files,
                                   const Listing& listing, const std::unordered_set<std::string>& inputs,
                                   NameCase names) {
  const fs::path temporary = task.outdir / path_from_bytes(files.own_temporary());
  std::vector<fs::path> candidates{temporary, task.outdir / path_from_bytes(files.playlist())};
  // A ladder's rungs list their own segments.
  if (listing)
    for (const native::FolderEntry& entry : *listing)
      if (is_rung_playlist(entry.name, files.playlist()))
        candidates.push_back(task.outdir / path_from_bytes(entry.name));
  std::vector<fs::path> playlists;
  for (const fs::path& playlist : candidates) {
    std::error_code ec;
    if ((playlist == temporary || settings.make_m3u8) && fs::is_regular_file(fs::symlink_status(playlist, ec)))
      playlists.push_back(playlist);
  }
  // The listing (which may be long) is indexed only when there is a
  // playlist to read.
  if (playlists.empty()) return;
  const FolderFiles listed_files = FolderFiles::of(listing, names);
  for (const fs::path& playlist : playlists) {
    const auto content = read_file_contents(playlist);
    if (!content) continue;
    const Playlist parsed = parse_playlist(content.value(), listed_files);
    std::vector<std::string> listed = parsed.init_segments(listed_files);
    for (const PlaylistLine& line : parsed.lines)
      if (line.kind == PlaylistLine::Kind::entry) listed.push_back(line.text);
    for (const std::string& name : listed) {
      if (!has_random_name_shape(name, settings.ext, names)) continue;
      const fs::path entry = task.outdir / path_from_bytes(name);
      remove_unless_spared(entry, inputs);
    }
  }
  remove_unless_spared(temporary, inputs);
}

bool is_link(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// The output folder, or the shared out_slices above a per-input one, is a
// link: what it leads to is the user's, so only this task's own numbered
// segments, init segment and playlist are deleted there, and no playlist is
// read to choose deletions.
bool through_a_link(const SliceTask& task) {
  const fs::path parent = task.outdir.parent_path();
  return is_link(task.outdir) || (file_name_bytes(parent) == OUTDIR_NAME && is_link(parent));
}

// This task's own segments: by the prefix's pattern, or through a link only
// the numbered ones and the init segment.
void remove_own_segments(const SliceTask& task, const TaskFiles& files, const Listing& listing,
                         const std::unordered_set<std::string>& inputs, NameCase names) {
  if (!through_a_link(task)) {
    remove_matching(task.outdir, listing, files.segments(), inputs, names);
    return;
  }
  remove_matching(task.outdir, listing, files.numbered_segments(), inputs, names);
  if (files.fmp4()) remove_unless_spared(task.outdir / path_from_bytes(files.init_segment()), inputs);
}

// A playlist about to be deleted, and the segments it lists.
struct DeletedPlaylist {
  fs::path path;
  std::vector<std::string> listed;
};

std::optional<DeletedPlaylist> read_before_deleting(const fs::path& playlist, const Listing& listing,
                                                    const std::unordered_set<std::string>& inputs, NameCase names) {
  std::error_code ec;
  if (spared(playlist, inputs) || !fs::is_regular_file(fs::symlink_status(playlist, ec))) return std::nullopt;
  const auto content = read_file_contents(playlist);
  if (!content) return std::nullopt;
  const FolderFiles files = FolderFiles::of(listing, names);
  DeletedPlaylist deleted{playlist, {}};
  for (const PlaylistLine& line : parse_playlist(content.value(), files).lines)
    if (line.kind == PlaylistLine::Kind::entry) deleted.listed.push_back(line.text);
  return deleted;
}

// Nothing is deleted that the rules spare, but a user who finds segments
// that no playlist lists any more hears why.
void tell_what_stays(const std::optional<DeletedPlaylist>& deleted, bool another_video,
                     std::vector<JobWarning>& notes) {
  if (!deleted) return;
  std::vector<std::string> staying;
  for (const std::string& name : deleted->listed) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(deleted->path.parent_path() / path_from_bytes(name), ec)))
      staying.push_back(name);
  }
  if (staying.empty()) return;
  const std::string playlist = file_name_bytes(deleted->path);
  if (another_video)
    notes.push_back({texts::playlist_replaced_kind(),
                     texts::other_videos_playlist_replaced(playlist, staying.front(), staying.size())});
  else
    notes.push_back({texts::earlier_playlist_deleted_kind(),
                     texts::earlier_playlist_deleted(playlist, staying.front(), staying.size())});
}

// Segments of this prefix that an earlier run wrote with another extension
// stay, since only this run's extension is cleaned: a user who finds them
// beside the new ones hears why.
void tell_other_extensions(const SliceTask& task, const RunSettings& settings, const Listing& listing, NameCase names,
                           std::vector<JobWarning>& notes) {
  if (!listing) return;
  const NamePattern any = NamePattern::numbered_segment(task.prefix, "*");
  const NamePattern own = NamePattern::numbered_segment(task.prefix, settings.ext);
  std::vector<std::string> others;
  for (const native::FolderEntry& entry : *listing)
    if (any.matches(entry.name, names) && !own.matches(entry.name, names)) others.push_back(entry.name);
  if (others.empty()) return;
  std::sort(others.begin(), others.end());
  notes.push_back({texts::other_extension_kind(), texts::other_extension_segments(others.front(), others.size())});
}

}  // namespace

NameCase names_rule(const fs::path& folder, Platform platform) {
  const NameCase own = name_case(platform);
  if (own == NameCase::folded || HOST_NAME_CASE == NameCase::folded) return own;
  // Inode numbers cannot tell (FUSE drivers give each spelling its own), so
  // the other spelling's existence does: no one names a file so by hand.
  for (const fs::path& entry : {folder / FolderLock::FILE_NAME, folder}) {
    std::string other = file_name_bytes(entry);
    for (char& c : other) {
      const auto byte = static_cast<unsigned char>(c);
      c = static_cast<char>(std::isupper(byte) ? std::tolower(byte) : std::toupper(byte));
    }
    std::error_code ec;
    if (other == file_name_bytes(entry) || !fs::exists(fs::symlink_status(entry, ec))) continue;
    return fs::exists(fs::symlink_status(entry.parent_path() / path_from_bytes(other), ec)) ? NameCase::folded : own;
  }
  return own;
}

Status make_output_folder(const SliceTask& task) {
  if (const std::error_code ec = file_ops::create_folders(task.outdir))
    return Error{describe(ec, path_display(task.outdir))};
  return Done{};
}

Result<std::vector<JobWarning>> cleanup_previous_outputs(const TaskPlan& plan,
                                                         const std::unordered_set<std::string>& inputs, Platform host) {
  const SliceTask& task = plan.task;
  const RunSettings& settings = plan.settings;
  const Listing here = native::list_folder(task.outdir);
  if (!here) return Error{here.error()};
  std::vector<JobWarning> notes;
  // Names are matched as the folder's file system resolves them: on a
  // case-insensitive disk "Clip_00000.ts" is the file "clip_00000.ts" is.
  const NameCase names = names_rule(task.outdir, host);
  const fs::path parent = task.outdir.parent_path();
  const bool linked = through_a_link(task);
  const bool dedicated = !linked && file_name_bytes(parent) == OUTDIR_NAME && really_inside(task.outdir, parent);
  const fs::path legacy_outdir = dedicated ? parent : task.outdir;
  const TaskFiles& files = plan.files;
  const auto playlists = NamePattern::wildcard("*.m3u8");

  if (!linked && !files.playlist().empty()) remove_listed_random_segments(task, settings, files, here, inputs, names);
  if (dedicated) {
    remove_matching(task.outdir, here, NamePattern::wildcard("*." + settings.ext), inputs, names);
    remove_matching(task.outdir, here, playlists, inputs, names);
    const Listing shared = native::list_folder(legacy_outdir);
    std::vector<std::optional<DeletedPlaylist>> earlier;
    if (shared)
      for (const native::FolderEntry& entry : *shared)
        if (playlists.matches(entry.name, names))
          earlier.push_back(read_before_deleting(legacy_outdir / path_from_bytes(entry.name), shared, inputs, names));
    remove_matching(legacy_outdir, shared, files.segments(), inputs, names);
    remove_matching(legacy_outdir, shared, playlists, inputs, names);
    for (const auto& deleted : earlier) tell_what_stays(deleted, false, notes);
  } else {
    std::optional<DeletedPlaylist> replaced;
    const fs::path playlist = task.outdir / path_from_bytes(files.playlist());
    const bool replacing = settings.make_m3u8 && !files.playlist().empty();
    if (replacing && !linked) replaced = read_before_deleting(playlist, here, inputs, names);
    remove_own_segments(task, files, here, inputs, names);
    if (replacing) {
      remove_unless_spared(playlist, inputs);
      // The playlists of a ladder made under this playlist's name.
      if (!linked && here)
        for (const native::FolderEntry& entry : *here)
          if (is_rung_playlist(entry.name, files.playlist()))
            remove_playlist_files(task.outdir / path_from_bytes(entry.name), inputs);
    }
    tell_what_stays(replaced, true, notes);
  }
  tell_other_extensions(task, settings, here, names, notes);
  return notes;
}

void remove_job_outputs(const TaskPlan& plan, const std::filesystem::path& playlist_path,
                        const std::unordered_set<std::string>& inputs, Platform host) {
  const SliceTask& task = plan.task;
  remove_own_segments(task, plan.files, native::list_folder(task.outdir), inputs, names_rule(task.outdir, host));
  if (!playlist_path.empty()) remove_playlist_files(playlist_path, inputs);
}

void remove_playlist_files(const std::filesystem::path& playlist_path, const std::unordered_set<std::string>& inputs) {
  const fs::path muxer_temporary =
      playlist_path.parent_path() / path_from_bytes(muxer_temp_name(file_name_bytes(playlist_path)));
  for (const fs::path& file : {playlist_path, muxer_temporary}) remove_unless_spared(file, inputs);
}

}  // namespace quillmar
