#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/platform.hpp"
#include "base/result.hpp"
#include "batch/log_queue.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// The regular files of one folder (exact name bytes) with their sizes,
// listed once, and the names of its other entries.
class FolderFiles {
 public:
  static FolderFiles list(const std::filesystem::path& folder, Platform platform = host_platform);
  // Files of size 1 with these names.
  FolderFiles(const std::vector<std::string>& names, const std::vector<std::string>& others = {},
              Platform platform = host_platform);

  const std::vector<std::string>& names() const { return names_; }
  bool contains(std::string_view name) const { return sizes_.find(name) != sizes_.end(); }
  std::uintmax_t size_of(std::string_view name) const;
  // Whether a new entry of this name would meet an existing one (without
  // regard to case on Windows).
  bool is_taken(std::string_view name) const {
    return (platform_ != Platform::windows && contains(name)) || taken_.count(taken_key(name)) != 0;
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
  FolderFiles(Platform platform) : platform_(platform) {}
  void add_file(std::string name, std::uintmax_t size);
  void add_other(const std::string& name) { taken_.insert(taken_key(name)); }
  void sort_breaks();

  Platform platform_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::uintmax_t, Hash, std::equal_to<>> sizes_;
  std::unordered_set<std::string> taken_;  // other entries; on Windows every name, lower-cased
  std::vector<std::string> with_breaks_;   // longest first
};

// A playlist's lines. ffmpeg writes a segment's name into its playlist as it
// is, so an entry may start with "#" (it follows #EXTINF) or hold a line
// break (it is the longest file name that fits). Line ends are LF, CR LF or
// a lone CR.
struct PlaylistLine {
  enum class Kind { tag, blank, entry, unknown };
  Kind kind;
  std::string text;  // an entry: the file's name; otherwise the line without its end
};

// Where the URI of an "#EXT-X-MAP:URI=\"…\"" tag (fMP4's init segment)
// stands in the tag: its first byte and length.
std::optional<std::pair<std::size_t, std::size_t>> map_uri_span(std::string_view tag);

struct Playlist {
  std::vector<PlaylistLine> lines;
  bool ends_with_line_end = false;

  // The longest #EXTINF duration, in seconds; 0 without any.
  double longest_segment() const;
  // The init segments its #EXT-X-MAP tags name, as file names of `files`
  // (raw or percent-decoded); a URI that names no file comes back as it is.
  std::vector<std::string> init_segments(const FolderFiles& files) const;

  bool starts_with_header() const;
  bool ends_with_endlist() const;
  std::size_t entry_count() const;
  // The first line that names no file of the folder, if any.
  const PlaylistLine* first_unknown() const;
  // The text again with `line_end` after each line, every entry renamed
  // through `renamed` (where it is a key) and written by playlist_entry, or
  // wholly percent-encoded where `files` would read the raw form back as a
  // longer name.
  std::string render(const std::unordered_map<std::string, std::string>& renamed, std::string_view line_end,
                     const FolderFiles& files) const;
};

// Entries resolve against the folder's files: the line as it is, the
// longest name with a line break, the trimmed line, the percent-decoded line.
Playlist parse_playlist(std::string_view content, const FolderFiles& files);

// The short name, in the playlist's folder, under which a new playlist is
// written before it replaces the old one; the next run's clean-up reads it.
std::string playlist_temp_name(std::string_view playlist_name);

// Eight letters or digits, ".", and the extension (without regard to case on
// Windows): a name the random renaming gives.
bool has_random_name_shape(std::string_view name, std::string_view ext, Platform platform = host_platform);

// What one job left in its output folder, read from one listing.
class JobOutput {
 public:
  static JobOutput read(const SliceTask& task, const RunSettings& settings, const std::filesystem::path& playlist_path,
                        Platform platform = host_platform);

  // ffmpeg can exit 0 having written nothing usable (a full disk, a name it
  // could not open). Proof: with a playlist, it starts with #EXTM3U, ends
  // with #EXT-X-ENDLIST, lists at least one segment, and every segment it
  // lists is a file that is not empty; without one, at least one segment
  // exists and none is empty. The error says what is wrong.
  Status prove() const;

  // Whether the playlist holds (or will hold) an entry that only web players
  // can open, for the log's warning.
  bool has_encoded_entries() const;

  // The longest segment the playlist lists, in seconds; 0 without one.
  double longest_segment() const { return playlist_ ? playlist_->longest_segment() : 0; }

  // Writes the entries that need encoding as URI references.
  Status encode_entries();

  // Gives every segment a random name and points the playlist at them, all
  // or nothing: every new name is chosen first, the new playlist is written
  // under playlist_temp_name, the segments are renamed and then the playlist
  // is moved into place. A failure undoes the renames already made.
  Status randomize(LogQueue& log);

 private:
  Status replace_playlist(const std::unordered_map<std::string, std::string>& renamed, std::string_view line_end);

  SliceTask task_;
  RunSettings settings_;
  std::filesystem::path playlist_path_;
  Platform platform_ = host_platform;
  std::optional<FolderFiles> files_;
  std::vector<std::string> segments_;  // {prefix}_*.{ext}, in listing order
  std::optional<Playlist> playlist_;
  std::string playlist_error_;  // why the playlist could not be read
};

}  // namespace quillmar
