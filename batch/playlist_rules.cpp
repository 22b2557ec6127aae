/*
 * Checks a playlist's text against the HLS rules and lists the files it refers to.
 * check_playlist_rules looks at the raw text first (byte order mark, header, line ends), then
 * picks the multivariant or the media checks by the tags present. Their findings come back as
 * texts in order, and an empty list means that no checked rule was broken. playlist_references
 * shares the line splitting and attribute parsing but judges nothing. Neither touches the disk.
 */
#include "batch/playlist_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "base/duration.hpp"
#include "base/text.hpp"
#include "batch/texts.hpp"

namespace quillmar {

namespace {

// The text's lines without their ends (LF, CR LF or a lone CR), trimmed.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    lines.push_back(trim(text.substr(0, end)));
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    // CR LF goes as one end, while a second LF is left for the next turn: "a\n\nb" gives "a", an
    // empty line and "b". A line end at the very end of the text adds no further line.
    if (next < text.size() && text[next] == '\n' && (next == end || text[end] == '\r')) ++next;
    text.remove_prefix(next);
  }
  return lines;
}

std::optional<long long> integer(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits and is not negative, so "6.0", "6 s", "-1" and an
  // empty text are all refused.
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Fragmented MP4 by the segment's extension, as players tell it.
bool names_fmp4(std::string_view uri) {
  // Cuts off a query and ignores case, so "seg1.M4S?x=1" still counts as fMP4.
  const std::string lower = to_lower(std::string(uri.substr(0, uri.find('?'))));
  for (const char* ext : {".mp4", ".m4s", ".m4v", ".mov", ".cmfv", ".cmfa"})
    if (lower.ends_with(ext)) return true;
  return false;
}

// An attribute list (NAME=value,NAME="quoted, with commas"): each name with
// its value, quotes taken off.
std::vector<std::pair<std::string, std::string>> attributes(std::string_view list) {
  std::vector<std::pair<std::string, std::string>> found;
  while (!list.empty()) {
    const std::size_t equals = list.find('=');
    // Text without an equals sign holds no further attribute and ends the parse. Otherwise each
    // turn removes at least the sign, so the loop comes to an end.
    if (equals == std::string_view::npos) break;
    std::string name = trim(list.substr(0, equals));
    list.remove_prefix(equals + 1);
    std::string value;
    if (!list.empty() && list.front() == '"') {
      // Commas within quotes belong to the value: CODECS="avc1.64001f,mp4a.40.2" is one attribute.
      // An unclosed quote takes the rest of the line.
      const std::size_t close = list.find('"', 1);
      value = std::string(list.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      list.remove_prefix(close == std::string_view::npos ? list.size() : close + 1);
    } else {
      value = trim(list.substr(0, list.find(',')));
      list.remove_prefix(std::min(list.find(','), list.size()));
    }
    found.emplace_back(std::move(name), std::move(value));
    if (!list.empty() && list.front() == ',') list.remove_prefix(1);
  }
  return found;
}

bool has_attribute(const std::vector<std::pair<std::string, std::string>>& list, std::string_view name) {
  // Tells an attribute with an empty value from a missing one, which the text returned by
  // `attribute` cannot do.
  return std::any_of(list.begin(), list.end(), [&](const auto& attribute) { return attribute.first == name; });
}

std::string attribute(const std::vector<std::pair<std::string, std::string>>& list, std::string_view name) {
  // Where a name is repeated, the first one counts.
  for (const auto& [key, value] : list)
    if (key == name) return value;
  return {};
}

// Whether every codec a variant names is sound: such a variant has no
// picture to give a size or rate of.
bool sound_only(std::string_view codecs) {
  // Without codecs nothing shows that the variant is sound alone, so it is still asked for its
  // picture attributes.
  if (codecs.empty()) return false;
  while (!codecs.empty()) {
    const std::size_t comma = std::min(codecs.find(','), codecs.size());
    const std::string name = to_lower(trim(codecs.substr(0, comma)));
    // Compared by prefix, since profile numbers may follow the name, as in "mp4a.40.2". One other
    // codec is enough to settle it: "mp4a.40.2,avc1.64001f" is not sound only.
    if (!(name.starts_with("mp4a") || name.starts_with("ac-3") || name.starts_with("ec-3") ||
          name.starts_with("opus") || name.starts_with("flac") || name.starts_with("alac")))
      return false;
    codecs.remove_prefix(std::min(comma + 1, codecs.size()));
  }
  return true;
}

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// The tags only a media playlist holds.
constexpr std::string_view MEDIA_TAGS[] = {
    "#EXTINF:",    "#EXT-X-TARGETDURATION:", "#EXT-X-MEDIA-SEQUENCE:",        "#EXT-X-ENDLIST", "#EXT-X-PLAYLIST-TYPE:",
    "#EXT-X-MAP:", "#EXT-X-BYTERANGE:",      "#EXT-X-DISCONTINUITY-SEQUENCE:"};

std::vector<std::string> multivariant_findings(const std::vector<std::string>& lines) {
  std::vector<std::string> findings;
  // The tags already reported, so that a media playlist's tag is named once however many lines
  // carry it.
  std::vector<std::string_view> media_tags;
  std::size_t variants = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (const std::string_view tag : MEDIA_TAGS)
      if (line.starts_with(tag) && std::find(media_tags.begin(), media_tags.end(), tag) == media_tags.end()) {
        media_tags.push_back(tag);
        findings.push_back(texts::rule_media_tag_in_multivariant(tag));
      }
    if (line.starts_with("#EXT-X-STREAM-INF:")) {
      ++variants;
      // 18 is the length of "#EXT-X-STREAM-INF:"; the 26 further down is that of the I-frame tag.
      const auto list = attributes(std::string_view(line).substr(18));
      const bool sound = sound_only(attribute(list, "CODECS"));
      for (const char* name : {"BANDWIDTH", "AVERAGE-BANDWIDTH", "CODECS", "RESOLUTION", "FRAME-RATE"}) {
        // A variant of sound alone may leave out these two; the other three are asked of every
        // variant.
        const bool picture_only = std::string_view(name) == "RESOLUTION" || std::string_view(name) == "FRAME-RATE";
        if (!has_attribute(list, name) && !(picture_only && sound))
          findings.push_back(texts::rule_variant_lacks(variants, name));
      }
      // Blank lines may stand between the tag and its URI. Another tag or the end of the text
      // means that the variant names no playlist.
      std::size_t next = i + 1;
      while (next < lines.size() && lines[next].empty()) ++next;
      if (next == lines.size() || lines[next].starts_with('#'))
        findings.push_back(texts::rule_variant_without_uri(variants));
    } else if (line.starts_with("#EXT-X-I-FRAME-STREAM-INF:")) {
      const auto list = attributes(std::string_view(line).substr(26));
      for (const char* name : {"URI", "BANDWIDTH"})
        if (!has_attribute(list, name)) findings.push_back(texts::rule_iframe_variant_lacks(name));
    }
  }
  // Fires for exactly one variant; a text with I-frame streams alone has none and passes here.
  if (variants == 1) findings.push_back(texts::rule_one_variant());
  return findings;
}

// Gathers facts from all lines first and judges them afterwards, because a tag such as the version
// or the end may come after the lines it matters to.
std::vector<std::string> media_findings(const std::vector<std::string>& lines) {
  std::vector<std::string> findings;
  std::optional<long long> target;
  // Counted apart from the value, so that a missing tag, an unreadable one and a repeated one can
  // be told from each other.
  std::size_t targets = 0;
  bool vod = false, event = false, endlist = false, map = false, decimals = false, fmp4 = false, byterange = false;
  bool sequence_late = false;
  // A playlist without a readable version tag is judged as version 1.
  long long version = 1;
  std::vector<double> durations;
  std::vector<std::size_t> without_extinf;
  std::optional<double> pending;  // an #EXTINF waiting for its segment
  std::size_t segments = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("#EXT-X-TARGETDURATION:")) {
      ++targets;
      // With several tags the last one is the value the durations are compared with.
      target = integer(std::string_view(line).substr(22));
    } else if (line.starts_with("#EXT-X-VERSION:")) {
      version = integer(std::string_view(line).substr(15)).value_or(1);
    } else if (line == "#EXT-X-PLAYLIST-TYPE:VOD") {
      vod = true;
    } else if (line == "#EXT-X-PLAYLIST-TYPE:EVENT") {
      event = true;
    } else if (line == "#EXT-X-ENDLIST") {
      endlist = true;
    } else if (line.starts_with("#EXT-X-MAP:")) {
      map = true;
    } else if (line.starts_with("#EXT-X-BYTERANGE:")) {
      byterange = true;
    } else if (line.starts_with("#EXT-X-MEDIA-SEQUENCE:")) {
      // The tag is late only when a segment stands before it.
      sequence_late = sequence_late || segments > 0;
    } else if (line.starts_with("#EXTINF:")) {
      const std::size_t comma = line.find(',');
      const std::string seconds = line.substr(8, comma == std::string::npos ? std::string::npos : comma - 8);
      // Goes by how the number is written, so "6.0" counts as decimal although its value is whole.
      decimals = decimals || seconds.find('.') != std::string::npos;
      // -1 marks a tag that is there but has no usable duration. It is reported as a bad duration,
      // not as a missing tag.
      pending = comma == std::string::npos ? -1 : read_duration(seconds).value_or(-1);
    } else if (!line.empty() && !line.starts_with('#')) {
      ++segments;
      fmp4 = fmp4 || names_fmp4(line);
      if (pending)
        durations.push_back(*pending);
      else
        without_extinf.push_back(segments);
      // One tag serves one segment; a second segment after it is listed as lacking its own.
      pending.reset();
    }
  }

  if (targets == 0)
    findings.push_back(texts::rule_no_target());
  else if (!target)
    findings.push_back(texts::rule_target_not_integer());
  else if (*target == 0)
    findings.push_back(texts::rule_target_zero());
  if (targets > 1) findings.push_back(texts::rule_repeated("#EXT-X-TARGETDURATION", targets));
  for (const std::size_t segment : without_extinf) findings.push_back(texts::rule_no_extinf(segment));
  for (std::size_t i = 0; i < durations.size(); ++i) {
    if (durations[i] < 0)
      findings.push_back(texts::rule_bad_duration(i + 1));
    else if (target && *target > 0 && std::round(durations[i]) > static_cast<double>(*target))
      findings.push_back(texts::rule_over_target(i + 1, durations[i], *target));
  }
  if (sequence_late) findings.push_back(texts::rule_sequence_late());
  // Each feature is checked by itself, so one low version number can give several findings.
  if (decimals && version < 3) findings.push_back(texts::rule_version(version, 3, "小数时长"));
  if (byterange && version < 4) findings.push_back(texts::rule_version(version, 4, "#EXT-X-BYTERANGE"));
  if (map && version < 6) findings.push_back(texts::rule_version(version, 6, "#EXT-X-MAP"));
  if (fmp4 && !map) findings.push_back(texts::rule_no_map());
  // Video on demand ends and says so; an EVENT or live playlist goes on.
  if (endlist && !vod && !event) findings.push_back(texts::rule_not_vod());
  if (vod && !endlist) findings.push_back(texts::rule_no_endlist());
  if (segments == 0) findings.push_back(texts::rule_no_segments());
  return findings;
}

}  // namespace

std::vector<std::string> check_playlist_rules(std::string_view text) {
  std::vector<std::string> findings;
  if (text.starts_with(BOM)) {
    findings.push_back(texts::rule_bom());
    // Taken off so that the header check sees the first line itself and the mark does not cause a
    // second finding.
    text.remove_prefix(BOM.size());
  }
  const std::vector<std::string> lines = lines_of(text);
  if (lines.empty() || lines.front() != "#EXTM3U") findings.push_back(texts::rule_header());
  // Searches the raw text, since lines_of takes a lone CR as a line end and leaves no trace of it.
  // The first one found is enough.
  for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
    if (at + 1 == text.size() || text[at + 1] != '\n') {
      findings.push_back(texts::rule_lone_cr());
      break;
    }
  // One such tag anywhere decides it, so a text that mixes both kinds is judged as multivariant
  // and its media tags become findings.
  const bool multivariant = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("#EXT-X-STREAM-INF:") || line.starts_with("#EXT-X-I-FRAME-STREAM-INF:");
  });
  const std::vector<std::string> more = multivariant ? multivariant_findings(lines) : media_findings(lines);
  findings.insert(findings.end(), more.begin(), more.end());
  return findings;
}

PlaylistReferences playlist_references(std::string_view text) {
  if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
  PlaylistReferences found;
  for (const std::string& line : lines_of(text)) {
    if (line.starts_with("#EXT-X-STREAM-INF:")) {
      found.multivariant = true;
    } else if (line.starts_with("#EXT-X-I-FRAME-STREAM-INF:")) {
      found.multivariant = true;
      // A tag without a URI, or with an empty one, adds nothing to the lists.
      if (std::string uri = attribute(attributes(std::string_view(line).substr(26)), "URI"); !uri.empty())
        found.playlists.push_back(std::move(uri));
    } else if (line.starts_with("#EXT-X-MAP:")) {
      if (std::string uri = attribute(attributes(std::string_view(line).substr(11)), "URI"); !uri.empty())
        found.media.push_back(std::move(uri));
    } else if (!line.empty() && !line.starts_with('#')) {
      // Kept as media for now: whether plain lines are segments or variants is known for certain
      // only once the whole text has been read.
      found.media.push_back(line);
    }
  }
  // A multivariant playlist's plain lines are its variants.
  if (found.multivariant) {
    std::vector<std::string> variants;
    for (std::string& uri : found.media) variants.push_back(std::move(uri));
    found.media.clear();
    // The variants come first and the key-frame playlists after them, each group in the order of
    // the text.
    variants.insert(variants.end(), found.playlists.begin(), found.playlists.end());
    found.playlists = std::move(variants);
  }
  return found;
}

}  // namespace quillmar
