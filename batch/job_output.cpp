#include "batch/job_output.hpp"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "base/duration.hpp"
#include "base/file_ops.hpp"
#include "base/native.hpp"
#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "batch/playlist_uri.hpp"
#include "batch/rand_token.hpp"
#include "batch/text_file.hpp"
#include "batch/wildcard.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

bool holds_line_end(std::string_view name) { return name.find_first_of("\r\n") != std::string_view::npos; }

// Past a line end at `pos` (LF, CR LF or CR); `pos` itself when there is none.
std::size_t skip_line_end(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return pos;
  if (text[pos] == '\n') return pos + 1;
  if (text[pos] != '\r') return pos;
  return pos + 1 < text.size() && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
}

std::string reason(const std::error_code& ec, const fs::path& path) { return describe(ec, path_display(path)); }

}  // namespace

FolderFiles FolderFiles::list(const fs::path& folder, Platform platform) {
  FolderFiles files(platform);
  if (const auto entries = native::list_folder(folder)) {
    files.names_.reserve(entries->size());
    files.sizes_.reserve(entries->size());
    for (const native::FolderEntry& entry : *entries) {
      if (entry.regular_file)
        files.add_file(entry.name, entry.size);
      else
        files.add_other(entry.name);
    }
  }
  files.sort_breaks();
  return files;
}

FolderFiles::FolderFiles(const std::vector<std::string>& names, const std::vector<std::string>& others,
                         Platform platform)
    : platform_(platform) {
  for (const std::string& name : names) add_file(name, 1);
  for (const std::string& name : others) add_other(name);
  sort_breaks();
}

void FolderFiles::add_file(std::string name, std::uintmax_t size) {
  if (platform_ == Platform::windows) taken_.insert(taken_key(name));
  if (holds_line_end(name)) with_breaks_.push_back(name);
  sizes_.emplace(name, size);
  names_.push_back(std::move(name));
}

void FolderFiles::sort_breaks() {
  std::sort(with_breaks_.begin(), with_breaks_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::uintmax_t FolderFiles::size_of(std::string_view name) const {
  const auto found = sizes_.find(name);
  return found == sizes_.end() ? 0 : found->second;
}

std::string FolderFiles::taken_key(std::string_view name) const {
  return platform_ == Platform::windows ? to_lower(name) : std::string(name);
}

std::string_view FolderFiles::longest_with_break_at(std::string_view text) const {
  for (const std::string& name : with_breaks_)
    if (text.starts_with(name) && (text.size() == name.size() || is_line_end(text[name.size()]))) return name;
  return {};
}

bool FolderFiles::starts_a_name_with_break(std::string_view name) const {
  return std::any_of(with_breaks_.begin(), with_breaks_.end(), [&](const std::string& longer) {
    return longer.size() > name.size() && longer.starts_with(name) && is_line_end(longer[name.size()]);
  });
}

std::optional<std::pair<std::size_t, std::size_t>> map_uri_span(std::string_view tag) {
  static constexpr std::string_view kMap = "#EXT-X-MAP:";
  static constexpr std::string_view kUri = "URI=\"";
  if (!tag.starts_with(kMap)) return std::nullopt;
  const std::size_t uri = tag.find(kUri, kMap.size());
  if (uri == std::string_view::npos) return std::nullopt;
  const std::size_t begin = uri + kUri.size();
  const std::size_t end = tag.find('"', begin);
  if (end == std::string_view::npos || end == begin) return std::nullopt;
  return std::pair(begin, end - begin);
}

double Playlist::longest_segment() const {
  static constexpr std::string_view kExtinf = "#EXTINF:";
  double longest = 0;
  for (const PlaylistLine& line : lines) {
    if (line.kind != PlaylistLine::Kind::tag || !line.text.starts_with(kExtinf)) continue;
    const std::string value = line.text.substr(kExtinf.size(), line.text.find(',') - kExtinf.size());
    if (const auto seconds = read_duration(value); seconds && *seconds > longest) longest = *seconds;
  }
  return longest;
}

std::vector<std::string> Playlist::init_segments(const FolderFiles& files) const {
  std::vector<std::string> names;
  for (const PlaylistLine& line : lines) {
    if (line.kind != PlaylistLine::Kind::tag) continue;
    const auto span = map_uri_span(line.text);
    if (!span) continue;
    const std::string uri = line.text.substr(span->first, span->second);
    const std::string decoded = decode_entry(uri);
    names.push_back(files.contains(uri) || !files.contains(decoded) ? uri : decoded);
  }
  return names;
}

bool Playlist::starts_with_header() const {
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
      const auto found = renamed.find(line.text);
      const std::string& name = found == renamed.end() ? line.text : found->second;
      out += files.starts_a_name_with_break(name) ? percent_encode_all(name) : playlist_entry(name);
      out += line_end;
      continue;
    }
    if (const auto span = line.kind == PlaylistLine::Kind::tag ? map_uri_span(line.text) : std::nullopt) {
      // The init segment's URI, renamed and encoded like an entry.
      const std::string uri = line.text.substr(span->first, span->second);
      const std::string decoded = decode_entry(uri);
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
    after_extinf = parsed.kind == PlaylistLine::Kind::tag && line.starts_with("#EXTINF");
    playlist.lines.push_back(std::move(parsed));
    pos += length;
    const std::size_t next = skip_line_end(content, pos);
    playlist.ends_with_line_end = next != pos;
    pos = next;
  }
  return playlist;
}

std::string playlist_temp_name(std::string_view playlist_name) {
  // FNV-1a: the same playlist always has the same temporary name.
  std::uint32_t hash = 2166136261u;
  for (const char c : playlist_name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".quillmar-";
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 15u];
  return name + ".tmp";
}

bool has_random_name_shape(std::string_view name, std::string_view ext, Platform platform) {
  if (name.size() != 9 + ext.size() || name[8] != '.') return false;
  if (!std::all_of(name.begin(), name.begin() + 8, [](char c) { return ALPHABET.find(c) != std::string_view::npos; }))
    return false;
  const std::string_view tail = name.substr(9);
  return platform == Platform::windows ? to_lower(tail) == to_lower(ext) : tail == ext;
}

JobOutput JobOutput::read(const SliceTask& task, const RunSettings& settings, const fs::path& playlist_path,
                          Platform platform) {
  JobOutput out;
  out.task_ = task;
  out.settings_ = settings;
  out.playlist_path_ = playlist_path;
  out.platform_ = platform;
  out.files_ = FolderFiles::list(task.outdir, platform);
  const NamePattern pattern = NamePattern::segment(task.prefix, settings.ext);
  for (const std::string& name : out.files_->names())
    if (pattern.matches(name, platform)) out.segments_.push_back(name);
  if (playlist_path.empty()) return out;

  std::error_code ec;
  if (!fs::is_regular_file(playlist_path, ec)) {
    out.playlist_error_ = "未生成播放列表：" + path_display(playlist_path);
    return out;
  }
  const auto content = read_file_contents(playlist_path);
  if (!content) {
    out.playlist_error_ = content.error();
    return out;
  }
  out.playlist_ = parse_playlist(content.value(), *out.files_);
  return out;
}

Status JobOutput::prove() const {
  const auto empty_file = [&](const std::string& name) { return files_->size_of(name) == 0; };
  if (segments_.empty())
    return Error{"未生成切片文件：" +
                 path_display(task_.outdir / path_from_bytes(task_.prefix + "_00000." + settings_.ext))};
  if (playlist_path_.empty()) {
    for (const std::string& name : segments_)
      if (empty_file(name)) return Error{"切片文件为空：" + path_display(task_.outdir / path_from_bytes(name))};
    return Done{};
  }
  if (!playlist_) return Error{playlist_error_};
  const std::string where = path_display(playlist_path_);
  if (!playlist_->starts_with_header()) return Error{"播放列表不完整（缺少开头的 #EXTM3U）：" + where};
  if (const PlaylistLine* unknown = playlist_->first_unknown())
    return Error{"播放列表中的切片不存在：" + path_display(task_.outdir / path_from_bytes(unknown->text))};
  if (!playlist_->ends_with_endlist()) return Error{"播放列表不完整（缺少结尾的 #EXT-X-ENDLIST）：" + where};
  if (playlist_->entry_count() == 0) return Error{"播放列表中没有切片：" + where};
  for (const std::string& init : playlist_->init_segments(*files_)) {
    const std::string path = path_display(task_.outdir / path_from_bytes(init));
    if (!files_->contains(init)) return Error{"播放列表中的初始化切片不存在：" + path};
    if (empty_file(init)) return Error{"初始化切片为空：" + path};
  }
  for (const PlaylistLine& line : playlist_->lines)
    if (line.kind == PlaylistLine::Kind::entry && empty_file(line.text))
      return Error{"切片文件为空：" + path_display(task_.outdir / path_from_bytes(line.text))};
  return Done{};
}

bool JobOutput::has_encoded_entries() const {
  if (!playlist_) return false;
  const auto inits = playlist_->init_segments(*files_);
  return std::any_of(inits.begin(), inits.end(), [](const std::string& name) { return entry_is_encoded(name); }) ||
         std::any_of(playlist_->lines.begin(), playlist_->lines.end(), [&](const PlaylistLine& line) {
           return line.kind == PlaylistLine::Kind::entry &&
                  (entry_is_encoded(line.text) || files_->starts_a_name_with_break(line.text));
         });
}

Status JobOutput::replace_playlist(const std::unordered_map<std::string, std::string>& renamed,
                                   std::string_view line_end) {
  const fs::path temporary = task_.outdir / path_from_bytes(playlist_temp_name(task_.playlist_name));
  if (auto written = write_new_file(temporary, playlist_->render(renamed, line_end, *files_)); !written) return written;
  const std::error_code ec = file_ops::rename(temporary, playlist_path_);
  if (!ec) return Done{};
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return Error{reason(ec, playlist_path_)};
}

Status JobOutput::encode_entries() {
  if (!has_encoded_entries()) return Done{};
  return replace_playlist({}, "\n");
}

Status JobOutput::randomize(LogQueue& log) {
  log.put("开始随机化切片文件名...");
  std::vector<std::string> chosen;
  const NamePattern numbered = NamePattern::numbered_segment(task_.prefix, settings_.ext);
  for (const std::string& name : segments_)
    if (numbered.matches(name, platform_)) chosen.push_back(name);
  if (chosen.empty()) chosen = segments_;
  // fMP4's init segment is renamed with the segments, all or nothing.
  if (settings_.make_m3u8 && playlist_)
    for (const std::string& init : playlist_->init_segments(*files_))
      if (files_->contains(init) && std::find(chosen.begin(), chosen.end(), init) == chosen.end())
        chosen.push_back(init);
  // Renamed in name order: without regard to case on Windows, byte by byte
  // elsewhere.
  if (platform_ == Platform::windows)
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const std::string& a, const std::string& b) { return to_lower(a) < to_lower(b); });
  else
    std::sort(chosen.begin(), chosen.end());

  // Every new name first: distinct, and none a name the folder holds.
  std::unordered_map<std::string, std::string> renamed;
  std::unordered_set<std::string> used;
  std::vector<std::pair<fs::path, fs::path>> moves;
  for (const std::string& old_name : chosen) {
    std::string new_name;
    do {
      const auto token = rand_token(8);
      if (!token) return Error{token.error()};
      new_name = token.value() + "." + settings_.ext;
    } while (used.count(files_->taken_key(new_name)) || files_->is_taken(new_name));
    used.insert(files_->taken_key(new_name));
    renamed[old_name] = new_name;
    moves.emplace_back(task_.outdir / path_from_bytes(old_name), task_.outdir / path_from_bytes(new_name));
  }

  const bool rewrite = settings_.make_m3u8 && playlist_.has_value();
  const fs::path temporary = task_.outdir / path_from_bytes(playlist_temp_name(task_.playlist_name));
  if (rewrite) {
    const std::string_view line_end = platform_ == Platform::windows ? "\r\n" : "\n";
    if (auto written = write_new_file(temporary, playlist_->render(renamed, line_end, *files_)); !written)
      return written;
  }
  const auto undo = [&](std::size_t done) {
    std::error_code ignored;
    while (done > 0) {
      --done;
      file_ops::rename(moves[done].second, moves[done].first);
    }
    fs::remove(temporary, ignored);
  };
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (const std::error_code ec = file_ops::rename(moves[i].first, moves[i].second)) {
      undo(i);
      return Error{reason(ec, moves[i].first)};
    }
  }
  if (rewrite) {
    log.put("更新 m3u8 文件中的切片引用...");
    if (const std::error_code ec = file_ops::rename(temporary, playlist_path_)) {
      undo(moves.size());
      return Error{reason(ec, playlist_path_)};
    }
  }
  if (rewrite) {
    for (PlaylistLine& line : playlist_->lines)
      if (const auto found = renamed.find(line.text); line.kind == PlaylistLine::Kind::entry && found != renamed.end())
        line.text = found->second;
  }
  log.put("随机文件名处理完成。");
  return Done{};
}

}  // namespace quillmar
