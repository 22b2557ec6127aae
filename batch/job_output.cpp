#include "batch/job_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "base/duration.hpp"
#include "base/os/file_ops.hpp"
#include "base/os/native.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "batch/playlist_rules.hpp"
#include "batch/playlist_uri.hpp"
#include "batch/rand_token.hpp"
#include "batch/text_file.hpp"
#include "batch/texts.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/segment_times.hpp"
#include "planning/wildcard.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

std::string reason(const std::error_code& ec, const fs::path& path) { return describe(ec, path_display(path)); }

// Up to `size` bytes of an open file from `offset`; empty when they cannot
// be read.
std::string read_at(std::ifstream& in, std::uint64_t offset, std::size_t size) {
  in.clear();
  if (!in.seekg(static_cast<std::streamoff>(offset))) return {};
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::string read_bytes(const fs::path& path, std::uint64_t offset, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  return read_at(in, offset, size);
}

// An MPEG-TS segment's span, from its first and last packets: a few packets
// at each end hold the first frame's timestamp (after the PAT and PMT) and
// the last PES header; each end grows until it holds them, at most to the
// whole file.
// The last segment's end must be the latest of its last frames, which are
// stored out of order, or of its sound: its tail must hold a few frames and
// every stream.
constexpr std::size_t TS_FIRST_WINDOW = std::size_t{188} * 8;
// More than H.264's and HEVC's usual reordering (x264's three B-frames).
constexpr std::size_t TS_LAST_TAIL_FRAMES = 6;
constexpr char TS_SYNC = 0x47;

// `whole` turns false for MPEG-TS that was cut: ffmpeg writes whole packets
// and starts every segment with a timestamped frame.
std::optional<MediaSpan> read_mpegts_span(const fs::path& path, std::uint64_t size, bool first, bool last,
                                          bool& whole) {
  // Unbuffered, so that no more is read than asked for.
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  // The head, read on until it holds the first frame's timestamp; the
  // first segment's until it holds every stream's, the sound that may start
  // before the picture.
  std::string head;
  for (std::uint64_t window = TS_FIRST_WINDOW;; window *= 4) {
    const std::string more = read_at(in, head.size(), static_cast<std::size_t>(window - head.size()));
    head += more;
    SpanHolds holds;
    if ((mpegts_span(head, head, &holds) && (!first || holds.every_stream_at_start)) || more.empty() ||
        head.size() >= size)
      break;
  }
  // The tail, read backwards a window at a time until it holds the last
  // frames' headers.
  const std::size_t frames_needed = last ? TS_LAST_TAIL_FRAMES : 1;
  std::optional<MediaSpan> span;
  std::string tail;
  for (std::uint64_t tail_at = size / 188 * 188;;) {
    const std::uint64_t from = tail_at > TS_FIRST_WINDOW ? tail_at - TS_FIRST_WINDOW : 0;
    tail.insert(0, read_at(in, from, static_cast<std::size_t>(tail_at - from)));
    tail_at = from;
    SpanHolds holds;
    span = mpegts_span(head, tail, &holds);
    if ((span && holds.video_frames >= frames_needed && (!last || holds.every_stream_at_end)) || tail_at == 0) break;
  }
  if (head.starts_with(TS_SYNC) && (size % 188 != 0 || !span)) whole = false;
  return span;
}

// A media segment's span: its movie fragments' boxes, read one by one and
// stepping over the media data between them.
std::optional<MediaSpan> read_fmp4_span(const fs::path& path, std::uint64_t size, const std::vector<TrackClock>& tracks,
                                        bool& whole) {
  std::optional<MediaSpan> span;
  for (std::uint64_t at = 0; at < size;) {
    const auto header = read_box_header(read_bytes(path, at, 16));
    if (!header || header->size < header->header_size || at + header->size > size) {
      // A box that runs past the end: the file was cut (bytes that hold no
      // box at all are no MP4 to judge).
      if (header || at > 0) whole = false;
      break;
    }
    if (header->type == box_type("moof")) {
      const std::string moof = read_bytes(path, at + header->header_size, header->size - header->header_size);
      if (const auto fragment = fmp4_fragment_span(moof, tracks)) span = span ? span->then(*fragment) : *fragment;
    }
    at += header->size;
  }
  return span;
}

}  // namespace

bool has_random_name_shape(std::string_view name, std::string_view ext, NameCase names) {
  if (name.size() != 9 + ext.size() || name[8] != '.') return false;
  if (!std::all_of(name.begin(), name.begin() + 8, [](char c) { return ALPHABET.find(c) != std::string_view::npos; }))
    return false;
  const std::string_view tail = name.substr(9);
  return names == NameCase::folded ? to_lower(tail) == to_lower(ext) : tail == ext;
}

JobOutput JobOutput::read(const TaskPlan& plan, const fs::path& playlist_path, Platform platform) {
  const SliceTask& task = plan.task;
  JobOutput out;
  out.task_ = task;
  out.settings_ = plan.settings;
  out.task_files_ = plan.files;
  out.playlist_path_ = playlist_path;
  out.platform_ = platform;
  out.files_ = FolderFiles::list(task.outdir, name_case(platform));
  for (const std::string& name : out.files_->names())
    if (out.task_files_.segments().matches(name, name_case(platform))) out.segments_.push_back(name);
  if (playlist_path.empty()) return out;

  std::error_code ec;
  if (!fs::is_regular_file(playlist_path, ec)) {
    out.playlist_error_ = texts::no_playlist(playlist_path);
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

std::vector<std::string> JobOutput::segment_names() const {
  std::vector<std::string> names = segments_;
  if (!renamed_inits_.empty()) {
    names.insert(names.end(), renamed_inits_.begin(), renamed_inits_.end());
  } else if (playlist_) {
    for (const std::string& init : playlist_->init_segments(*files_))
      if (files_->contains(init) && std::find(names.begin(), names.end(), init) == names.end()) names.push_back(init);
  }
  return names;
}

Status JobOutput::prove() const {
  const auto empty_file = [&](const std::string& name) { return files_->size_of(name) == 0; };
  // ffmpeg writes MPEG-TS in whole 188-byte packets: anything else was cut.
  const bool mpegts = task_files_.format() == SegmentFormat::mpegts;
  const auto cut_file = [&](const std::string& name) {
    return mpegts && files_->size_of(name) % 188 != 0 &&
           read_bytes(task_.outdir / path_from_bytes(name), 0, 1) == std::string(1, TS_SYNC);
  };
  if (segments_.empty()) return Error{texts::no_segments(task_.outdir / path_from_bytes(task_files_.first_segment()))};
  if (playlist_path_.empty()) {
    for (const std::string& name : segments_) {
      if (empty_file(name)) return Error{texts::empty_segment(task_.outdir / path_from_bytes(name))};
      if (cut_file(name)) return Error{texts::segment_not_whole(task_.outdir / path_from_bytes(name))};
    }
    return Done{};
  }
  if (!playlist_) return Error{playlist_error_};
  if (!playlist_->starts_with_header()) return Error{texts::playlist_without_header(playlist_path_)};
  if (const PlaylistLine* unknown = playlist_->first_unknown())
    return Error{texts::listed_segment_missing(task_.outdir / path_from_bytes(unknown->text))};
  if (!playlist_->ends_with_endlist()) return Error{texts::playlist_without_end(playlist_path_)};
  if (playlist_->entry_count() == 0) return Error{texts::playlist_without_segments(playlist_path_)};
  for (const std::string& init : playlist_->init_segments(*files_)) {
    const fs::path path = task_.outdir / path_from_bytes(init);
    if (!files_->contains(init)) return Error{texts::init_segment_missing(path)};
    if (empty_file(init)) return Error{texts::empty_init_segment(path)};
  }
  // Listed segments are read when their durations are checked.
  for (const PlaylistLine& line : playlist_->lines)
    if (line.kind == PlaylistLine::Kind::entry && empty_file(line.text))
      return Error{texts::empty_segment(task_.outdir / path_from_bytes(line.text))};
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

std::optional<double> JobOutput::listed_duration() const {
  if (!playlist_) return std::nullopt;
  return playlist_->total_duration();
}

Status JobOutput::check_continuity() const {
  if (!cut_entry_.empty()) return Error{texts::segment_not_whole(task_.outdir / path_from_bytes(cut_entry_))};
  if (!playlist_) return Done{};
  std::vector<std::string> entries;
  for (const PlaylistLine& line : playlist_->lines)
    if (line.kind == PlaylistLine::Kind::entry) entries.push_back(line.text);
  for (std::size_t i = 0; i + 1 < spans_.size() && i + 1 < entries.size(); ++i) {
    if (!spans_[i] || !spans_[i + 1] || !spans_[i]->decode_end || !spans_[i + 1]->decode_start) continue;
    const double gap = *spans_[i + 1]->decode_start - *spans_[i]->decode_end;
    if (gap > SEGMENT_GAP_LIMIT)
      return Error{texts::segment_cut_short(task_.outdir / path_from_bytes(entries[i]),
                                            *spans_[i]->decode_end - spans_[0]->decode_start.value_or(0),
                                            *spans_[i + 1]->decode_start - spans_[0]->decode_start.value_or(0))};
  }
  return Done{};
}

std::size_t JobOutput::correct_durations() {
  const SegmentFormat format = task_files_.format();
  if (!playlist_ || (format != SegmentFormat::mpegts && format != SegmentFormat::fmp4)) return 0;
  std::vector<TrackClock> tracks;
  if (format == SegmentFormat::fmp4) {
    const auto inits = playlist_->init_segments(*files_);
    if (inits.empty()) return 0;
    const fs::path init = task_.outdir / path_from_bytes(inits.front());
    tracks = fmp4_tracks(read_bytes(init, 0, static_cast<std::size_t>(files_->size_of(inits.front()))));
  }
  std::vector<std::optional<MediaSpan>> spans;
  std::vector<fs::path> paths;
  const std::size_t entries = playlist_->entry_count();
  for (const PlaylistLine& line : playlist_->lines) {
    if (line.kind != PlaylistLine::Kind::entry) continue;
    const bool last = spans.size() + 1 == entries;
    const fs::path& path = paths.emplace_back(task_.outdir / path_from_bytes(line.text));
    const std::uint64_t size = files_->size_of(line.text);
    bool whole = true;
    spans.push_back(format == SegmentFormat::fmp4 ? read_fmp4_span(path, size, tracks, whole)
                                                  : read_mpegts_span(path, size, spans.empty(), last, whole));
    if (!whole && cut_entry_.empty()) cut_entry_ = line.text;
  }
  const std::vector<double> written = playlist_->entry_durations();
  spans_ = spans;
  // ffmpeg wrote each segment's duration but the last's from the source's
  // own times of the key frames it cut at; a segment that starts elsewhere
  // holds frames the muxer moved.
  if (format == SegmentFormat::fmp4 && written.size() == spans.size() && spans.front()) {
    double listed_key = spans.front()->key;
    for (std::size_t i = 0; i + 1 < spans.size() && !moved_; ++i) {
      listed_key += written[i];
      if (spans[i + 1] && std::abs(spans[i + 1]->key - listed_key) > MOVED_LIMIT)
        moved_ =
            texts::segment_moved(paths[i + 1], listed_key - spans.front()->key, spans[i + 1]->key - spans.front()->key);
    }
  }
  if (format == SegmentFormat::fmp4) {
    double hole = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (!spans[i]) continue;
      hole = std::max(hole, spans[i]->hole);
      if (i + 1 < spans.size() && spans[i + 1]) hole = std::max(hole, spans[i + 1]->start - spans[i]->end);
    }
    if (hole > PAUSE_LIMIT) pause_ = hole;
  }
  const std::vector<double> durations = true_durations(spans);
  if (durations.size() != written.size()) return 0;
  // Every duration is the measured one; the ones ffmpeg wrote more than a
  // millisecond off are counted, for the log.
  std::size_t corrected = 0;
  bool edited = false;
  for (std::size_t i = 0; i < durations.size(); ++i) {
    corrected += std::abs(durations[i] - written[i]) > DURATION_SLACK;
    // The playlist holds six decimals.
    edited = edited || std::abs(durations[i] - written[i]) >= 0.0000005;
  }
  if (!edited) return 0;
  playlist_->set_entry_durations(durations);
  edited_ = true;
  return corrected;
}

Result<std::vector<JobOutput::Merged>> JobOutput::merge_short_segments() {
  const SegmentFormat format = task_files_.format();
  std::vector<Merged> merged;
  if (!playlist_ || (format != SegmentFormat::mpegts && format != SegmentFormat::fmp4)) return merged;
  const double limit = std::min(SHORT_SEGMENT_LIMIT, settings_.seconds / 10);
  for (;;) {
    std::vector<double> durations = playlist_->entry_durations();
    if (durations.size() < 2) return merged;
    const auto short_one = std::find_if(durations.begin(), durations.end(), [&](double d) { return d < limit; });
    if (short_one == durations.end()) return merged;
    const auto at = static_cast<std::size_t>(short_one - durations.begin());
    merged.push_back({at + 1, durations.size(), *short_one});
    // The later of the two joins the earlier one: the short one joins the
    // one before it, the first one takes the one after it.
    const std::size_t later = at == 0 ? 1 : at;
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < playlist_->lines.size(); ++i)
      if (playlist_->lines[i].kind == PlaylistLine::Kind::entry) entries.push_back(i);
    const std::string joining = playlist_->lines[entries[later]].text;
    const fs::path joining_path = task_.outdir / path_from_bytes(joining);
    const fs::path before = task_.outdir / path_from_bytes(playlist_->lines[entries[later - 1]].text);
    const auto bytes = read_file_contents(joining_path);
    if (!bytes) return Error{bytes.error()};
    if (const std::error_code ec = file_ops::append(before, bytes.value())) return Error{reason(ec, before)};
    std::error_code ec;
    fs::remove(joining_path, ec);
    // The entry goes with its #EXTINF, and the one before takes its time.
    std::size_t first = entries[later];
    while (first > entries[later - 1] + 1 && playlist_->lines[first - 1].text.starts_with("#EXTINF:")) --first;
    playlist_->lines.erase(playlist_->lines.begin() + static_cast<std::ptrdiff_t>(first),
                           playlist_->lines.begin() + static_cast<std::ptrdiff_t>(entries[later]) + 1);
    durations[later - 1] += durations[later];
    durations.erase(durations.begin() + static_cast<std::ptrdiff_t>(later));
    playlist_->set_entry_durations(durations);
    segments_.erase(std::remove(segments_.begin(), segments_.end(), joining), segments_.end());
    edited_ = true;
  }
}

bool JobOutput::drop_independence_claim() {
  if (!playlist_) return false;
  auto& lines = playlist_->lines;
  const auto claim = std::find_if(lines.begin(), lines.end(), [](const PlaylistLine& line) {
    return line.kind == PlaylistLine::Kind::tag && trim(line.text) == "#EXT-X-INDEPENDENT-SEGMENTS";
  });
  if (claim == lines.end()) return false;
  lines.erase(claim);
  edited_ = true;
  return true;
}

Status JobOutput::check_rules() const {
  if (!playlist_) return Done{};
  const std::vector<std::string> findings = check_playlist_rules(playlist_->render({}, "\n", *files_));
  if (findings.empty()) return Done{};
  return Error{texts::breaks_apples_rules(playlist_path_, findings.front())};
}

Status JobOutput::replace_playlist(const std::unordered_map<std::string, std::string>& renamed,
                                   std::string_view line_end) {
  const fs::path temporary = task_.outdir / path_from_bytes(task_files_.own_temporary());
  if (auto written = write_new_file(temporary, playlist_->render(renamed, line_end, *files_)); !written) return written;
  const std::error_code ec = file_ops::rename(temporary, playlist_path_);
  if (!ec) return Done{};
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return Error{reason(ec, playlist_path_)};
}

Status JobOutput::write_playlist() {
  if (!edited_ && !has_encoded_entries()) return Done{};
  return replace_playlist({}, "\n");
}

Result<JobOutput::Renames> JobOutput::choose_names() const {
  std::vector<std::string> chosen;
  const NameCase names = name_case(platform_);
  for (const std::string& name : segments_)
    if (task_files_.numbered_segments().matches(name, names)) chosen.push_back(name);
  if (chosen.empty()) chosen = segments_;
  // fMP4's init segment is renamed with the segments, all or nothing.
  if (settings_.make_m3u8 && playlist_)
    for (const std::string& init : playlist_->init_segments(*files_))
      if (files_->contains(init) && std::find(chosen.begin(), chosen.end(), init) == chosen.end())
        chosen.push_back(init);
  // Renamed in name order, as the platform compares names.
  if (names == NameCase::folded)
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const std::string& a, const std::string& b) { return to_lower(a) < to_lower(b); });
  else
    std::sort(chosen.begin(), chosen.end());

  Renames renames;
  renames.reserve(chosen.size());
  std::unordered_set<std::string> used;
  for (std::string& old_name : chosen) {
    std::string new_name;
    do {
      const auto token = rand_token(8);
      if (!token) return Error{token.error()};
      new_name = token.value() + "." + settings_.ext;
    } while (used.count(files_->taken_key(new_name)) || files_->is_taken(new_name));
    used.insert(files_->taken_key(new_name));
    renames.emplace_back(std::move(old_name), std::move(new_name));
  }
  return renames;
}

Status JobOutput::rename_all_or_nothing(const Renames& renames, LogQueue& log) {
  const auto path_of = [&](const std::string& name) { return task_.outdir / path_from_bytes(name); };
  const bool rewrite = settings_.make_m3u8 && playlist_.has_value();
  const fs::path temporary = path_of(task_files_.own_temporary());
  if (rewrite) {
    const std::unordered_map<std::string, std::string> renamed(renames.begin(), renames.end());
    const std::string_view line_end = platform_ == Platform::windows ? "\r\n" : "\n";
    if (auto written = write_new_file(temporary, playlist_->render(renamed, line_end, *files_)); !written)
      return written;
  }
  const auto undo = [&](std::size_t done) {
    while (done > 0) {
      --done;
      file_ops::rename(path_of(renames[done].second), path_of(renames[done].first));
    }
    std::error_code ignored;
    fs::remove(temporary, ignored);
  };
  for (std::size_t i = 0; i < renames.size(); ++i) {
    if (const std::error_code ec = file_ops::rename(path_of(renames[i].first), path_of(renames[i].second))) {
      undo(i);
      return Error{reason(ec, path_of(renames[i].first))};
    }
  }
  if (rewrite) {
    log.put(texts::playlist_rewritten());
    if (const std::error_code ec = file_ops::rename(temporary, playlist_path_)) {
      undo(renames.size());
      return Error{reason(ec, playlist_path_)};
    }
  }
  return Done{};
}

Status JobOutput::randomize(LogQueue& log) {
  log.put(texts::renaming_started());
  const auto renames = choose_names();
  if (!renames) return Error{renames.error()};
  if (auto renamed = rename_all_or_nothing(*renames, log); !renamed) return renamed;
  // The files in memory take their new names.
  const std::unordered_map<std::string, std::string> renamed(renames->begin(), renames->end());
  if (settings_.make_m3u8 && playlist_) {
    for (PlaylistLine& line : playlist_->lines)
      if (const auto found = renamed.find(line.text); line.kind == PlaylistLine::Kind::entry && found != renamed.end())
        line.text = found->second;
  }
  // A set, not a search per name: a day's output has tens of thousands.
  const std::unordered_set<std::string_view> segments(segments_.begin(), segments_.end());
  for (const auto& [old_name, new_name] : *renames)
    if (!segments.contains(old_name)) renamed_inits_.push_back(new_name);
  for (std::string& name : segments_)
    if (const auto found = renamed.find(name); found != renamed.end()) name = found->second;
  log.put(texts::renaming_done());
  return Done{};
}

}  // namespace quillmar
