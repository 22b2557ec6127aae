/*
 * Reads a playlist into typed lines, answers questions about them and writes them out again.
 * parse_playlist settles each line's kind against the folder's files and stores an entry as the
 * file name it resolved to, so the methods of Playlist can work on names without decoding. render
 * turns those names back into URIs. Durations are not stored apart: they are read from the #EXTINF
 * lines each time and written back into their text.
 */
#include "batch/playlist.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/duration.hpp"
#include "base/text.hpp"
#include "batch/playlist_uri.hpp"
#include "planning/wildcard.hpp"

namespace quillmar {

namespace {

// Past a line end at `pos` (LF, CR LF or CR); `pos` itself when there is none.
std::size_t skip_line_end(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return pos;
  if (text[pos] == '\n') return pos + 1;
  if (text[pos] != '\r') return pos;
  // CR LF counts as one end, so it does not leave a blank line behind.
  return pos + 1 < text.size() && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
}

constexpr std::string_view EXTINF_TAG = "#EXTINF:";
constexpr std::string_view TARGET_TAG = "#EXT-X-TARGETDURATION:";

// An "#EXTINF:{seconds},{title}" tag's seconds.
std::optional<double> extinf_seconds(const PlaylistLine& line) {
  if (line.kind != PlaylistLine::Kind::tag || !line.text.starts_with(EXTINF_TAG)) return std::nullopt;
  const std::size_t comma = line.text.find(',');
  // A tag without a comma gives no duration, so set_entry_durations can rely on finding a comma in
  // the tags it rewrites.
  if (comma == std::string::npos) return std::nullopt;
  return read_duration(line.text.substr(EXTINF_TAG.size(), comma - EXTINF_TAG.size()));
}

// Six decimals, as ffmpeg's HLS muxer writes durations, whatever the locale.
std::string fixed_six(double seconds) {
  // 4.5 becomes "4.500000"; to_chars does not consult the locale, so the decimal sign stays a
  // point.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 6);
  return std::string(text, written.ptr);
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> map_uri_span(std::string_view tag) {
  static constexpr std::string_view MAP_TAG = "#EXT-X-MAP:";
  static constexpr std::string_view URI_ATTRIBUTE = "URI=\"";
  if (!tag.starts_with(MAP_TAG)) return std::nullopt;
  const std::size_t uri = tag.find(URI_ATTRIBUTE, MAP_TAG.size());
  if (uri == std::string_view::npos) return std::nullopt;
  // For #EXT-X-MAP:URI="init.mp4" the attribute is found at 11, so the URI begins at 16 and has
  // length 8. An empty or unclosed URI gives no span.
  const std::size_t begin = uri + URI_ATTRIBUTE.size();
  const std::size_t end = tag.find('"', begin);
  if (end == std::string_view::npos || end == begin) return std::nullopt;
  return std::pair(begin, end - begin);
}

double Playlist::longest_segment() const {
  double longest = 0;
  for (const PlaylistLine& line : lines)
    if (const auto seconds = extinf_seconds(line); seconds && *seconds > longest) longest = *seconds;
  return longest;
}

std::vector<double> Playlist::entry_durations() const {
  std::vector<double> durations;
  double pending = 0;
  for (const PlaylistLine& line : lines) {
    // Held until an entry takes it, so an unknown or blank line in between does not lose it. Of
    // two readable tags before one entry, the later counts.
    if (const auto seconds = extinf_seconds(line)) pending = *seconds;
    if (line.kind != PlaylistLine::Kind::entry) continue;
    durations.push_back(pending);
    // Cleared so that an entry without its own tag gets 0 and not its predecessor's duration.
    pending = 0;
  }
  return durations;
}

double Playlist::total_duration() const {
  double total = 0;
  for (const double seconds : entry_durations()) total += seconds;
  return total;
}

void Playlist::set_entry_durations(const std::vector<double>& durations) {
  std::size_t entry = 0;
  // Points into `lines`, which holds because the loop changes texts but adds and removes no line.
  PlaylistLine* extinf = nullptr;
  double longest = 0;
  for (PlaylistLine& line : lines) {
    if (extinf_seconds(line)) extinf = &line;
    // Entries beyond the end of `durations` keep the tags they have.
    if (line.kind != PlaylistLine::Kind::entry || entry >= durations.size()) continue;
    const double seconds = durations[entry++];
    longest = std::max(longest, seconds);
    // The old text is kept from its comma on, title included. An entry without a tag still uses up
    // its duration and counts towards the longest, but no tag is made for it.
    if (extinf)
      extinf->text = std::string(EXTINF_TAG) + fixed_six(seconds) + extinf->text.substr(extinf->text.find(','));
    extinf = nullptr;
  }
  // A second pass, because the target tag usually stands ahead of the entries and the longest is
  // known only after them.
  for (PlaylistLine& line : lines) {
    if (line.kind != PlaylistLine::Kind::tag || !line.text.starts_with(TARGET_TAG)) continue;
    // A readable target is only raised: with a target of 6, a longest of 6.4 leaves it alone and
    // 6.5 makes it 7. An unreadable one is replaced.
    const auto target = read_duration(line.text.substr(TARGET_TAG.size()));
    // Apple's rule: no duration, rounded to the nearest second, above it.
    if (!target || *target < std::round(longest))
      line.text = std::string(TARGET_TAG) + std::to_string(static_cast<long long>(std::round(longest)));
  }
}

std::vector<std::string> Playlist::init_segments(const FolderFiles& files) const {
  std::vector<std::string> names;
  for (const PlaylistLine& line : lines) {
    if (line.kind != PlaylistLine::Kind::tag) continue;
    const auto span = map_uri_span(line.text);
    if (!span) continue;
    const std::string uri = line.text.substr(span->first, span->second);
    const std::string decoded = decode_entry(uri);
    // The raw form wins when a file has that very name. "a%20b.mp4" becomes "a b.mp4" only if the
    // folder holds the second and not the first. Repeated tags give repeated names.
    names.push_back(files.contains(uri) || !files.contains(decoded) ? uri : decoded);
  }
  return names;
}

bool Playlist::starts_with_header() const {
  // An exact match: a space after the tag fails it, whereas the end tag below is trimmed first.
  return !lines.empty() && lines.front().kind == PlaylistLine::Kind::tag && lines.front().text == "#EXTM3U";
}

bool Playlist::ends_with_endlist() const {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->kind == PlaylistLine::Kind::blank) continue;
    return it->kind == PlaylistLine::Kind::tag && trim(it->text) == "#EXT-X-ENDLIST";
  }
  return false;
}

std::size_t Playlist::entry_count() const {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [](const PlaylistLine& l) { return l.kind == PlaylistLine::Kind::entry; }));
}

// The pointer is into `lines` and lasts only as long as they are not changed.
const PlaylistLine* Playlist::first_unknown() const {
  for (const PlaylistLine& line : lines)
    if (line.kind == PlaylistLine::Kind::unknown) return &line;
  return nullptr;
}

std::string Playlist::render(const std::unordered_map<std::string, std::string>& renamed, std::string_view line_end,
                             const FolderFiles& files) const {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PlaylistLine& line = lines[i];
    if (line.kind == PlaylistLine::Kind::entry) {
      // `renamed` is keyed by file name, which is what an entry's text holds after parsing; a name
      // that is no key is kept.
      const auto found = renamed.find(line.text);
      const std::string& name = found == renamed.end() ? line.text : found->second;
      out += files.starts_a_name_with_break(name) ? percent_encode_all(name) : playlist_entry(name);
      // An entry gets its line end even as the last line, unlike the other lines further down.
      out += line_end;
      continue;
    }
    if (const auto span = line.kind == PlaylistLine::Kind::tag ? map_uri_span(line.text) : std::nullopt) {
      // The init segment's URI, renamed and encoded like an entry.
      const std::string uri = line.text.substr(span->first, span->second);
      const std::string decoded = decode_entry(uri);
      // Resolved just as init_segments does it, so a name taken from there works as a key in
      // `renamed`.
      const std::string name = files.contains(uri) || !files.contains(decoded) ? uri : decoded;
      const auto found = renamed.find(name);
      out += line.text.substr(0, span->first) + playlist_entry(found == renamed.end() ? name : found->second) +
             line.text.substr(span->first + span->second) + std::string(line_end);
      continue;
    }
    out += line.text;
    if (i + 1 < lines.size() || ends_with_line_end) out += line_end;
  }
  return out;
}

Playlist parse_playlist(std::string_view content, const FolderFiles& files) {
  Playlist playlist;
  // Set while the line before was an #EXTINF tag. Then a line such as "#1.ts" is looked up as a
  // file before it can be taken for a tag.
  bool after_extinf = false;
  std::size_t pos = 0;
  while (pos < content.size()) {
    const std::string_view rest = content.substr(pos);
    std::size_t length = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string_view line = rest.substr(0, length);
    PlaylistLine parsed{PlaylistLine::Kind::unknown, std::string(line)};
    // ffmpeg's own lines resolve at the first look-up; the rest are rare.
    if (!after_extinf && line.starts_with('#')) {
      parsed.kind = PlaylistLine::Kind::tag;
    } else if (const std::string_view name = files.longest_with_break_at(rest); !name.empty()) {
      parsed = {PlaylistLine::Kind::entry, std::string(name)};
      // The name runs past the first line end, so the whole of it is skipped and its second half
      // is not parsed as a line.
      length = name.size();
    } else if (files.contains(line)) {
      parsed.kind = PlaylistLine::Kind::entry;
    } else if (const std::string trimmed = trim(line); trimmed.empty()) {
      parsed.kind = PlaylistLine::Kind::blank;
    } else if (files.contains(trimmed)) {
      parsed = {PlaylistLine::Kind::entry, trimmed};
    } else if (std::string decoded = decode_entry(trimmed); files.contains(decoded)) {
      parsed = {PlaylistLine::Kind::entry, std::move(decoded)};
    } else {
      // An unresolved line after #EXTINF that reads as a tag is one.
      parsed.kind = line.starts_with('#') ? PlaylistLine::Kind::tag : PlaylistLine::Kind::unknown;
    }
    // Looks at the kind too, so an entry whose file name starts with "#EXTINF" does not count as a
    // tag. A blank line also ends the state.
    after_extinf = parsed.kind == PlaylistLine::Kind::tag && line.starts_with("#EXTINF");
    playlist.lines.push_back(std::move(parsed));
    pos += length;
    const std::size_t next = skip_line_end(content, pos);
    // Overwritten on each turn, so what remains is whether the last line had an end.
    playlist.ends_with_line_end = next != pos;
    pos = next;
  }
  return playlist;
}

}  // namespace quillmar
