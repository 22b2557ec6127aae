#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/folder_files.hpp"

namespace quillmar {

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
  // Each entry's #EXTINF duration, in order; 0 where none stands before it.
  std::vector<double> entry_durations() const;
  double total_duration() const;
  // Writes `durations` (one per entry) into the entries' #EXTINF tags as
  // ffmpeg writes them, and raises #EXT-X-TARGETDURATION to the longest
  // rounded to the nearest second where it falls short.
  void set_entry_durations(const std::vector<double>& durations);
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

}  // namespace quillmar
