/*
 * Decides whether a finished job left usable output and makes its playlist's entries valid URIs.
 * check_outputs collects the segments present in the folder, then hands their names and the
 * playlist's text to encode_playlist_entries, which fails on the first entry matching none of
 * them. The file is rewritten only if that text changed.
 */
#include "batch/output_check.hpp"

#include <algorithm>
#include <system_error>

#include "base/path_text.hpp"
#include "batch/folder_entries.hpp"
#include "batch/playlist_uri.hpp"
#include "batch/text_file.hpp"
#include "batch/wildcard.hpp"

namespace quillmar {

namespace fs = std::filesystem;

Result<std::string> encode_playlist_entries(std::string_view playlist, const std::vector<std::string>& segments) {
  std::string out;
  out.reserve(playlist.size() + playlist.size() / 8);
  std::size_t pos = 0;
  while (pos < playlist.size()) {
    // The last line may lack a line end; it gains one in the output.
    const std::size_t end = std::min(playlist.find('\n', pos), playlist.size());
    const std::string_view line = playlist.substr(pos, end - pos);
    out += line;
    out += '\n';
    pos = end + 1;
    if (!line.starts_with("#EXTINF") || pos >= playlist.size()) continue;

    const std::string_view rest = playlist.substr(pos);
    const std::string* entry = nullptr;
    for (const std::string& name : segments) {
      // A name fits only when a line end or the end of the text follows it, so "a.ts" does not
      // match an entry "a.tsx". The comparison is with raw names, not encoded ones.
      const bool fits = rest.starts_with(name) &&
                        (rest.size() == name.size() || rest[name.size()] == '\n' || rest[name.size()] == '\r');
      // With files "a" and "a\nb.ts" both can fit the same text; taking the shorter would leave
      // "b.ts" behind as a stray line.
      if (fits && (!entry || name.size() > entry->size())) entry = &name;
    }
    if (!entry) return Error{std::string(rest.substr(0, std::min(rest.find_first_of("\r\n"), rest.size())))};
    out += uri_path_segment(*entry);
    // Moves on by the raw name's length, since the encoded form may be longer.
    pos += entry->size();
    if (pos < playlist.size() && playlist[pos] == '\r') ++pos;
    if (pos < playlist.size() && playlist[pos] == '\n') ++pos;
    out += '\n';
  }
  return out;
}

Status check_outputs(const SliceTask& task, std::string_view ext, const fs::path& playlist_path) {
  const NamePattern pattern = NamePattern::segment(task.prefix, ext);
  std::vector<std::string> segments;
  for (const std::string& name : folder_entry_names(task.outdir)) {
    std::error_code ec;
    // A file whose state cannot be read counts as not there.
    if (pattern.matches(name) && fs::is_regular_file(task.outdir / path_from_bytes(name), ec)) segments.push_back(name);
  }
  if (segments.empty())
    return Error{"未生成切片文件：" +
                 path_display(task.outdir / path_from_bytes(task.prefix + "_00000." + std::string(ext)))};
  // An empty path means the job has no playlist, and the segments alone decide.
  if (playlist_path.empty()) return Done{};

  std::error_code ec;
  if (!fs::is_regular_file(playlist_path, ec)) return Error{"未生成播放列表：" + path_display(playlist_path)};
  const auto content = read_file_contents(playlist_path);
  if (!content) return Error{content.error()};
  const auto encoded = encode_playlist_entries(content.value(), segments);
  if (!encoded) return Error{"播放列表中的切片不存在：" + path_display(task.outdir / path_from_bytes(encoded.error()))};
  if (encoded.value() == content.value()) return Done{};
  return replace_file_contents(playlist_path, encoded.value());
}

}  // namespace quillmar
