/*
 * Gives a task's segments random names and makes the playlist follow. The renames come first, and
 * each one is recorded in a NameMapping under both the plain and the URI form of the old name.
 * rewrite_playlist then looks up the segment lines in that mapping and passes the rest through, so
 * the mapping must be complete before the playlist is rewritten.
 */
#include "batch/random_names.hpp"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "batch/folder_entries.hpp"
#include "batch/playlist_uri.hpp"
#include "batch/rand_token.hpp"
#include "batch/text_file.hpp"
#include "batch/wildcard.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// Line boundaries after LF, VT, FF, FS, GS, RS, NEL, LS and PS; CR has been
// turned into LF already.
bool is_line_break(char32_t cp) {
  return cp == 0x0A || cp == 0x0B || cp == 0x0C || cp == 0x1C || cp == 0x1D || cp == 0x1E || cp == 0x85 ||
         cp == 0x2028 || cp == 0x2029;
}

// Turns CR LF and a lone CR into LF; without skipping the LF of a pair, each CR LF would come out
// as two line ends.
std::string normalize_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool is_blank(std::string_view line) { return trim(line).empty(); }

}  // namespace

std::string rewrite_playlist(std::string_view content, const NameMapping& mapping, Platform platform) {
  // The mapping's plain keys went through valid_utf8 as well, so a name with broken bytes still
  // compares equal on both sides.
  const std::string text = normalize_line_ends(valid_utf8(content));
  const std::string_view line_end = platform == Platform::windows ? "\r\n" : "\n";
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // Only LF becomes the platform's line end; other breaks, such as VT or LS, are copied unchanged.
  auto emit = [&](std::string_view line) {
    for (const char c : line) {
      if (c == '\n')
        out += line_end;
      else
        out += c;
    }
  };

  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t pos = begin;
    while (pos < text.size()) {
      if (is_line_break(decode_utf8(text, pos))) break;
    }
    // decode_utf8 has moved pos past the break, so the line includes its own line end and is never
    // empty, which line.front() relies on.
    const std::string_view line(text.data() + begin, pos - begin);
    begin = pos;
    if (line.front() == '#' || is_blank(line)) {
      emit(line);
      continue;
    }
    // Trimmed because the line still holds its break; a replaced line loses its surrounding blanks
    // too.
    const auto found = mapping.find(trim(line));
    if (found == mapping.end()) {
      emit(line);
    } else {
      // The LF stands in for the break that was trimmed off, so a replaced last line ends in one
      // even if it had none.
      emit(found->second + "\n");
    }
  }
  return out;
}

Status randomize_segment_names(const SliceTask& task, const RunSettings& settings, const fs::path& playlist_path,
                               LogQueue& log, Platform platform) {
  log.put("开始随机化切片文件名...");
  // Listed once, before the first rename, so a new name is never taken for an old one.
  const std::vector<std::string> names = folder_entry_names(task.outdir);
  auto collect = [&](const NamePattern& pattern) {
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (pattern.matches(name, platform)) found.push_back(name);
    return found;
  };
  std::vector<std::string> segments = collect(NamePattern::numbered_segment(task.prefix, settings.ext));
  // The second pattern is a fallback, tried only when no numbered segment was found.
  if (segments.empty()) segments = collect(NamePattern::segment(task.prefix, settings.ext));
  if (platform == Platform::windows) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const std::string& a, const std::string& b) { return to_lower(a) < to_lower(b); });
  } else {
    std::sort(segments.begin(), segments.end());
  }

  NameMapping mapping;
  std::set<std::string> used_names;
  for (const std::string& old_name : segments) {
    std::string new_name;
    // Draws until the name is neither used in this run nor present in the folder. symlink_status
    // makes a dangling link count as present.
    for (;;) {
      const auto token = rand_token(8);
      if (!token) return Error{token.error()};
      new_name = token.value() + "." + settings.ext;
      std::error_code ec;
      if (!used_names.count(new_name) && !fs::exists(fs::symlink_status(task.outdir / path_from_bytes(new_name), ec)))
        break;
    }
    used_names.insert(new_name);
    std::error_code ec;
    fs::rename(task.outdir / path_from_bytes(old_name), task.outdir / path_from_bytes(new_name), ec);
    if (ec) return Error{valid_utf8(ec.message()) + ": " + path_display(task.outdir / path_from_bytes(old_name))};
    // The playlist names segments as URI references; the plain name is
    // matched too, for a playlist that holds it as it is.
    mapping[valid_utf8(old_name)] = uri_path_segment(new_name);
    mapping[uri_path_segment(old_name)] = uri_path_segment(new_name);
  }

  std::error_code ec;
  if (settings.make_m3u8 && !playlist_path.empty() && fs::exists(playlist_path, ec)) {
    log.put("更新 m3u8 文件中的切片引用...");
    auto content = read_file_contents(playlist_path);
    if (!content) return Error{content.error()};
    if (auto written = replace_file_contents(playlist_path, rewrite_playlist(content.value(), mapping, platform));
        !written)
      return written;
  }
  log.put("随机文件名处理完成。");
  return Done{};
}

}  // namespace quillmar
