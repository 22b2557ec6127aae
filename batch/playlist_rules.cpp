#include "batch/playlist_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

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
    if (next < text.size() && text[next] == '\n' && (next == end || text[end] == '\r')) ++next;
    text.remove_prefix(next);
  }
  return lines;
}

std::optional<long long> integer(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Fragmented MP4 by the segment's extension, as players tell it.
bool names_fmp4(std::string_view uri) {
  const std::string lower = to_lower(std::string(uri.substr(0, uri.find('?'))));
  for (const char* ext : {".mp4", ".m4s", ".m4v", ".cmfv", ".cmfa"})
    if (lower.ends_with(ext)) return true;
  return false;
}

}  // namespace

std::vector<std::string> check_playlist_rules(std::string_view text) {
  const std::vector<std::string> lines = lines_of(text);
  std::vector<std::string> findings;
  if (lines.empty() || lines.front() != "#EXTM3U") findings.push_back(texts::rule_header());

  std::optional<long long> target;
  bool target_seen = false, vod = false, endlist = false, map = false, decimals = false, fmp4 = false;
  long long version = 1;
  std::vector<double> durations;
  for (const std::string& line : lines) {
    if (line.starts_with("#EXT-X-TARGETDURATION:")) {
      target_seen = true;
      target = integer(std::string_view(line).substr(22));
    } else if (line.starts_with("#EXT-X-VERSION:")) {
      version = integer(std::string_view(line).substr(15)).value_or(1);
    } else if (line == "#EXT-X-PLAYLIST-TYPE:VOD") {
      vod = true;
    } else if (line == "#EXT-X-ENDLIST") {
      endlist = true;
    } else if (line.starts_with("#EXT-X-MAP:")) {
      map = true;
    } else if (line.starts_with("#EXTINF:")) {
      const std::size_t comma = line.find(',');
      const std::string seconds = line.substr(8, comma == std::string::npos ? std::string::npos : comma - 8);
      decimals = decimals || seconds.find('.') != std::string::npos;
      durations.push_back(comma == std::string::npos ? -1 : read_duration(seconds).value_or(-1));
    } else if (!line.empty() && !line.starts_with('#')) {
      fmp4 = fmp4 || names_fmp4(line);
    }
  }

  if (!target_seen)
    findings.push_back(texts::rule_no_target());
  else if (!target)
    findings.push_back(texts::rule_target_not_integer());
  for (std::size_t i = 0; i < durations.size(); ++i) {
    if (durations[i] < 0)
      findings.push_back(texts::rule_bad_duration(i + 1));
    else if (target && std::round(durations[i]) > static_cast<double>(*target))
      findings.push_back(texts::rule_over_target(i + 1, durations[i], *target));
  }
  if (decimals && version < 3) findings.push_back(texts::rule_version(version, 3, "小数时长"));
  if (map && version < 6) findings.push_back(texts::rule_version(version, 6, "#EXT-X-MAP"));
  if (fmp4 && !map) findings.push_back(texts::rule_no_map());
  if (!vod) findings.push_back(texts::rule_not_vod());
  if (!endlist) findings.push_back(texts::rule_no_endlist());
  if (durations.empty()) findings.push_back(texts::rule_no_segments());
  return findings;
}

}  // namespace quillmar
