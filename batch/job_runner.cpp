#include "batch/job_runner.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "base/duration.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "batch/cleanup.hpp"
#include "batch/job_output.hpp"
#include "batch/ladder_playlists.hpp"
#include "batch/texts.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/failure_reason.hpp"
#include "ffmpeg/line_splitter.hpp"
#include "ffmpeg/log_level.hpp"
#include "ffmpeg/output_facts.hpp"
#include "ffmpeg/progress.hpp"
#include "ffmpeg/run_ledger.hpp"
#include "ffmpeg/texts.hpp"
#include "ffmpeg/web_video.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// Child output waits in the pipe, not in memory, once this much is pending
// for the log (about 200,000 lines of ffmpeg's progress).
constexpr std::size_t PENDING_LOG_LIMIT = 16u << 20;
// Far less than a person notices in the log, and than ffmpeg takes to
// fill a pipe.
constexpr std::chrono::milliseconds GATHER_TIME{10};

// A failure whose reason the log has in these lines.
JobEnd failed_with(const JobPlace& place, const std::vector<std::string>& lines) {
  place.log.put_all(lines);
  JobEnd end;
  for (const std::string& line : lines) end.reason.append(end.reason.empty() ? "" : "\n").append(line);
  return end;
}

JobEnd failed(const JobPlace& place, const std::string& error) { return failed_with(place, {texts::exception(error)}); }

// The media playlists a job's ffmpeg writes, each with the files beside it
// that are its own: the task's, or each rung's of a ladder.
struct Rendition {
  TaskPlan plan;
  fs::path playlist;
};
std::vector<Rendition> renditions_of(const SliceJob& job) {
  if (job.rungs.empty()) return {{job.plan, job.playlist_path}};
  std::vector<Rendition> renditions;
  for (const Rung& rung : job.rungs) {
    SliceTask own = rung_task(job.plan.task, rung);
    fs::path playlist = own.outdir / path_from_bytes(own.playlist_name);
    renditions.push_back({{std::move(own), job.plan.settings}, std::move(playlist)});
  }
  return renditions;
}

// A ladder's own playlists beside the task's: each rung's and its key
// frames'; none for one rendition.
std::vector<fs::path> rung_playlists(const SliceJob& job) {
  std::vector<fs::path> playlists;
  for (const Rung& rung : job.rungs) {
    const SliceTask own = rung_task(job.plan.task, rung);
    playlists.push_back(own.outdir / path_from_bytes(own.playlist_name));
    playlists.push_back(own.outdir / path_from_bytes(iframe_playlist_name(own)));
  }
  return playlists;
}

// Deletes the job's playlists, each rung's and its key frames' included;
// whether there was one.
bool remove_playlists(const SliceJob& job) {
  std::vector<fs::path> playlists = rung_playlists(job);
  playlists.push_back(job.playlist_path);
  bool any = false;
  for (const fs::path& playlist : playlists) {
    std::error_code ec;
    if (playlist.empty() || !fs::exists(fs::symlink_status(playlist, ec))) continue;
    remove_playlist_files(playlist, job.inputs);
    any = true;
  }
  return any;
}

void remove_outputs(const SliceJob& job) {
  remove_job_outputs(job.plan, job.playlist_path, job.inputs);
  remove_playlists(job);
}

// A failure once ffmpeg has run: whatever the cause, a playlist ffmpeg ended
// with #EXT-X-ENDLIST would pass for the whole video, so it goes; the
// segments made stay.
JobEnd failed_after_run(const JobPlace& place, const SliceJob& job, std::vector<std::string> lines) {
  if (remove_playlists(job)) lines.push_back(texts::incomplete_playlist_deleted(file_name_bytes(job.playlist_path)));
  return failed_with(place, lines);
}

// Why a run that exited 0 left no whole output: a full disk (ffmpeg's HLS
// muxer says nothing of it), else ffmpeg's first error; empty when neither.
std::string proof_failure_reason(const fs::path& outdir, const std::string& first_error) {
  constexpr std::uintmax_t NEARLY_FULL = 1u << 20;
  std::error_code ec;
  const fs::space_info space = fs::space(outdir, ec);
  if (!ec && space.available < NEARLY_FULL) return texts::reason(texts::DISK_FULL);
  if (first_error.empty()) return {};
  return valid_utf8(failure_reason({}, first_error));
}

// The input streams a run sliced, by index, from its stream mapping.
std::vector<int> sliced_streams(const OutputFacts& facts) {
  std::vector<int> sliced;
  for (const InputStream& stream : facts.mapped())
    if (stream.id.starts_with("0:")) sliced.push_back(std::atoi(stream.id.c_str() + 2));
  return sliced;
}

JobEnd stopped(const JobPlace& place) {
  place.log.put(texts::task_stopped());
  return {JobResult::stopped, texts::task_stopped(), {}, {}};
}

// ffmpeg ends a stopped HLS run cleanly, so its playlist would pass for the
// whole video: it goes, and the log and the progress row say how far the
// segments reach.
JobEnd stopped_partway(const JobPlace& place, const JobProgress& progress, const SliceJob& job) {
  stopped(place);
  const std::string reach = reach_text(progress.done_seconds(), progress.duration());
  std::optional<std::string> deleted;
  if (!job.playlist_path.empty()) {
    remove_playlists(job);
    deleted = file_name_bytes(job.playlist_path);
  }
  const std::string line = texts::stopped_partway(reach, deleted);
  place.log.put(line);
  place.state.progress.stop_file(place.file, reach);
  return {JobResult::stopped, texts::task_stopped() + "\n" + line, {}, {}};
}

// The segments that lose a copied video's rotation, as the warning names
// them; none for standalone MP4, which keeps it.
const char* rotation_lost_in(SegmentFormat format) {
  switch (format) {
    case SegmentFormat::mpegts:
      return "TS ";
    case SegmentFormat::fmp4:
      return "fMP4 ";
    case SegmentFormat::matroska:
      return "MKV ";
    case SegmentFormat::mp4:
      break;
  }
  return nullptr;
}

// The sliced video stream's codec as ffmpeg names it; empty when unknown.
std::string mapped_video_codec(const OutputFacts& facts) {
  for (const InputStream& stream : facts.mapped())
    if (stream.kind == "Video") return stream.codec;
  return {};
}

// Copy mode cuts where the source has a key frame. H.264's are IDR pictures;
// HEVC's may be CRA pictures followed by pictures that refer to the segment
// before, and MPEG-2's open GOPs do the same, so their segments are not
// known to decode alone.
bool starts_segments_decodable(const std::string& codec) { return codec == "h264"; }

// ffmpeg's last lines, kept for the reason of a failure.
class LastLines {
 public:
  // Only the last lines of each batch read can be among those kept: they
  // are found from the end, so a flood of output costs a few copies a read.
  void add(const std::vector<std::string>& lines) {
    std::size_t first = lines.size(), taken = 0;
    while (first > 0 && taken < KEPT) {
      const std::string& line = lines[--first];
      taken += !line.empty() && !is_progress_line(line);
    }
    for (std::size_t i = first; i < lines.size(); ++i) {
      if (lines[i].empty() || is_progress_line(lines[i])) continue;
      lines_.push_back(lines[i]);
      if (lines_.size() > KEPT) lines_.pop_front();
    }
  }
  std::vector<std::string> get() const { return {lines_.begin(), lines_.end()}; }

 private:
  static constexpr std::size_t KEPT = 16;
  std::deque<std::string> lines_;
};

// The longest segment of a copy-mode playlist, against the duration asked
// for: copy mode cuts only where the source has a key frame.
std::optional<std::string> long_segments_line(const JobOutput& output, double seconds) {
  const double longest = output.longest_segment();
  if (!(longest > seconds * 1.1)) return std::nullopt;
  return texts::long_segments(reach_text(longest, std::nullopt), seconds);
}

// A child Stop can reach while it runs.
class Registered {
 public:
  Registered(RunningChildren& children, std::shared_ptr<MergedChild> child)
      : children_(children), child_(std::move(child)) {
    children_.add(child_);
  }
  ~Registered() { children_.remove(child_); }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

 private:
  RunningChildren& children_;
  std::shared_ptr<MergedChild> child_;
};

// ffmpeg's lines as they come, and what they say: which streams it slices;
// in copy mode also what it cannot carry (the child is ended at once) and
// how the picture is turned, which re-encoding makes moot; how far the job
// has come; its last lines, for a failure's reason.
class OutputWatch {
 public:
  OutputWatch(const JobPlace& place, const TaskPlan& plan, MergedChild& child)
      : place_(place),
        strict_(plan.settings.strict),
        rotation_segments_(rotation_lost_in(plan.files.format())),
        child_(child) {}

  // One read's lines, as the log shows them: without ffmpeg's level tags and
  // without what it says only at verbose level, which the ledger reads. The
  // warnings they call for are inserted after the line that calls for them.
  void take(std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    std::vector<bool> facts;  // whether a shown line may be read for facts
    shown.reserve(lines.size());
    bool moved = false;
    for (const std::string& line : lines) {
      LeveledLine leveled = read_level(line);
      tagged_ = tagged_ || leveled.level != LogLevel::untagged;
      const std::size_t damage_before = ledger_.damage_lines();
      ledger_.feed(leveled);
      if (ledger_.damage_lines() > damage_before) damage_.met(progress_.done_seconds());
      if (!shown_by_default(leveled.level)) continue;
      const bool fact = !tagged_ || leveled.level != LogLevel::untagged;
      if (fact) {
        const double before = progress_.done_seconds();
        moved = progress_.feed(leveled.text) || moved;
        if (progress_.done_seconds() != before) damage_.progressed(progress_.done_seconds());
      }
      facts.push_back(fact);
      shown.push_back(std::move(leveled.text));
    }
    lines = std::move(shown);
    last_lines_.add(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!facts[i]) continue;
      const bool refused_before = facts_.uncarried_codec().has_value();
      facts_.feed(lines[i]);
      if (strict_) continue;
      if (facts_.uncarried_codec() && !refused_before) child_.terminate();
      if (!rotation_told_ && rotation_segments_ && facts_.rotation() && *facts_.rotation() % 360 != 0) {
        rotation_told_ = true;
        JobWarning warning{texts::rotation_lost_kind(), texts::rotation_lost(*facts_.rotation(), rotation_segments_)};
        ++i;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), warning.line);
        facts.insert(facts.begin() + static_cast<std::ptrdiff_t>(i), false);
        warnings_.push_back(std::move(warning));
      }
    }
    if (moved) place_.state.progress.update_file(place_.file, progress_.fraction(), progress_.duration());
  }

  const OutputFacts& facts() const { return facts_; }
  const JobProgress& progress() const { return progress_; }
  const RunLedger& ledger() const { return ledger_; }
  std::vector<std::string> last_lines() const { return last_lines_.get(); }
  std::vector<JobWarning> take_warnings() { return std::move(warnings_); }
  // Where the damage lies, once ffmpeg has exited.
  DamagePlace damage_place() const { return damage_.place(progress_.done_seconds()); }

 private:
  const JobPlace& place_;
  const bool strict_;
  const char* const rotation_segments_;
  MergedChild& child_;
  OutputFacts facts_;
  JobProgress progress_;
  RunLedger ledger_;
  bool tagged_ = false;
  LastLines last_lines_;
  std::vector<JobWarning> warnings_;
  bool rotation_told_ = false;
  DamageBracket damage_;
};

// Reads the child's output to its end into the watch and the log. After
// Stop the pipe is still drained to its end, so the child can never block on
// a full pipe, but nothing more reaches the log.
Status read_to_end(const JobPlace& place, MergedChild& child, OutputWatch& watch) {
  SharedState& state = place.state;
  LineSplitter splitter;
  std::vector<std::string> lines;
  const auto pass_on = [&] {
    watch.take(lines);
    if (!state.stop_flag) place.log.put_all(lines);
    lines.clear();
  };
  std::array<char, 65536> buffer{};
  for (;;) {
    // Room in the batch's log, which the front end drains (a job's own
    // block is drained when the job ends).
    state.log_queue.wait_for_room(PENDING_LOG_LIMIT, state.stop_flag);
    auto n = child.read(buffer.data(), buffer.size());
    if (!n) return Error{n.error()};
    if (n.value() == 0) break;
    splitter.feed(std::string_view(buffer.data(), n.value()), lines);
    pass_on();
    // ffmpeg writes each line of its log by itself: read as they come, a
    // few thousand lines a second would wake this thread as often, and the
    // switches cost the run a fifth of ffmpeg's own time. Once the pipe is
    // empty, the lines gather there a while and are read at once.
    if (n.value() < buffer.size()) std::this_thread::sleep_for(GATHER_TIME);
  }
  splitter.finish(lines);
  pass_on();
  return Done{};
}

// A job proven whole: the warnings its files call for, and what it left.
JobEnd succeeded(const JobPlace& place, const SliceJob& job, const std::vector<JobOutput>& outputs, OutputWatch& watch,
                 const RunVerdict& verdict) {
  const RunSettings& settings = job.plan.settings;
  const OutputFacts& facts = watch.facts();
  std::vector<JobWarning> warnings = watch.take_warnings();
  const auto warn = [&](std::string kind, std::string line) {
    place.log.put(line);
    warnings.push_back({std::move(kind), std::move(line)});
  };
  if (verdict.damaged())
    warn(texts::source_damaged_kind(),
         texts::source_damaged(verdict.audio_seconds_lost, verdict.video_frames_lost, verdict.corrupt_packets,
                               verdict.skipped_data, settings.strict, watch.damage_place()));
  if (std::any_of(outputs.begin(), outputs.end(), [](const JobOutput& output) { return output.has_encoded_entries(); }))
    warn(texts::encoded_entries_kind(), texts::encoded_entries());
  if (!settings.strict && settings.make_m3u8) {
    const std::vector<InputStream> mapped = facts.mapped();
    const bool fmp4 = job.plan.files.format() == SegmentFormat::fmp4;
    if (const std::string warning = copy_playback_warning(mapped, fmp4); !warning.empty())
      warn(valid_utf8(copy_playback_kind(mapped, fmp4)), valid_utf8(warning));
    if (const auto line = long_segments_line(outputs.front(), settings.seconds))
      warn(texts::long_segments_kind(), *line);
  }
  if (const std::string line = texts::left_out_line(facts.left_out()); !line.empty())
    warn(texts::left_out_kind(), valid_utf8(line));
  place.log.put(texts::saved_to(job.plan.task.outdir));
  JobEnd end{JobResult::ok, {}, {}, std::move(warnings)};
  std::vector<std::string> names;
  for (const JobOutput& output : outputs)
    for (std::string& name : output.segment_names()) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) end.outputs.push_back(job.plan.task.outdir / path_from_bytes(name));
  for (fs::path& playlist : rung_playlists(job)) end.outputs.push_back(std::move(playlist));
  std::error_code ec;
  if (settings.make_m3u8 && !job.playlist_path.empty() && fs::exists(job.playlist_path, ec)) {
    place.log.put(texts::playlist_written(file_name_bytes(job.playlist_path)));
    end.outputs.push_back(job.playlist_path);
  }
  return end;
}

// A ladder's last step, once every rung is proven and named: each rung
// measured, its key frames listed, and the playlist that lists the rungs.
Status write_ladder(const SliceJob& job) {
  const bool fmp4 = job.plan.files.format() == SegmentFormat::fmp4;
  std::vector<RenditionFacts> renditions;
  for (std::size_t k = 0; k < job.rungs.size(); ++k) {
    auto measured = measure_rendition(rung_task(job.plan.task, job.rungs[k]), job.rungs[k], fmp4);
    if (!measured) return Error{measured.error()};
    renditions.push_back(std::move(measured.value()));
  }
  return write_multivariant(job.playlist_path, renditions, ladder_has_audio(job.source));
}

// The end of a job whose ffmpeg exited 0: the proof that its files are
// whole, the playlist's corrections, its names, and the warnings. A
// ladder's rungs are each proven as a rendition of their own.
JobEnd finish_ok(const JobPlace& place, const SliceJob& job, OutputWatch& watch) {
  const RunSettings& settings = job.plan.settings;
  const auto fail = [&](std::vector<std::string> lines) { return failed_after_run(place, job, std::move(lines)); };
  const JobProgress& progress = watch.progress();
  std::vector<JobOutput> outputs;
  std::optional<double> covered;
  std::size_t corrected = 0;  // in the rung that needed most
  for (const Rendition& rendition : renditions_of(job)) {
    // Exit status 0 is not proof: the files must be there, whole.
    outputs.push_back(JobOutput::read(rendition.plan, settings.make_m3u8 ? rendition.playlist : fs::path()));
    JobOutput& output = outputs.back();
    if (auto proven = output.prove(); !proven) {
      std::vector<std::string> said{texts::task_failed(valid_utf8(proven.error()))};
      if (const std::string reason = proof_failure_reason(job.plan.task.outdir, watch.ledger().first_error());
          !reason.empty())
        said.push_back(reason);
      return fail(said);
    }
    corrected = std::max(corrected, output.correct_durations());
    // The segments as they are now, after ffmpeg exited.
    if (auto continuous = output.check_continuity(); !continuous)
      return fail({texts::task_failed(valid_utf8(continuous.error()))});
    if (output.frames_moved() || (!settings.strict && output.picture_pause())) {
      remove_outputs(job);
      JobEnd end;
      if (const auto& moved = output.frames_moved()) {
        end.reason = valid_utf8(*moved);
        end.mpegts_instead = JobEnd::Refit::frames_moved;
      } else {
        end.reason = reach_text(*output.picture_pause(), std::nullopt);
        end.mpegts_instead = JobEnd::Refit::picture_pauses;
      }
      return end;
    }
    // The rung that reaches least speaks for the ladder.
    const double reached = output.listed_duration().value_or(progress.done_seconds());
    covered = std::min(covered.value_or(reached), reached);
  }
  if (corrected > 0) place.log.put(texts::durations_corrected(corrected));
  // ffmpeg reads a cut-off file as far as it goes and exits 0: its own
  // account of what it read, against what the source states, decides.
  const std::vector<int> sliced = sliced_streams(watch.facts());
  RunVerdict verdict;
  if (job.source.known) {
    verdict = judge_run(job.source, watch.ledger(), sliced, *covered, settings.strict);
  } else if (const auto duration = progress.trusted_duration(); duration && !covers_source(*covered, *duration)) {
    verdict.incomplete = Shortfall{*covered, *duration};
  }
  if (verdict.incomplete)
    return fail({texts::source_incomplete(),
                 texts::reason_incomplete(reach_text(verdict.incomplete->reached, verdict.incomplete->length))});
  if (!settings.strict && verdict.skipped_data > 0)
    return fail({texts::source_damaged_inside(), texts::reason_skipped_data(verdict.skipped_data)});
  const OutputFacts& facts = watch.facts();
  for (JobOutput& output : outputs) {
    const auto merged = output.merge_short_segments();
    if (!merged) return fail({texts::exception(merged.error())});
    for (const JobOutput::Merged& short_one : *merged)
      place.log.put(texts::short_segment_merged(short_one.place, short_one.count, short_one.seconds));
    if (settings.make_m3u8 && !settings.strict) {
      const std::string codec = mapped_video_codec(facts);
      if (!starts_segments_decodable(codec) && output.drop_independence_claim())
        place.log.put(valid_utf8(texts::independence_not_claimed(codec)));
    }
    if (auto checked = output.check_rules(); !checked) return fail({texts::task_failed(valid_utf8(checked.error()))});
  }
  for (JobOutput& output : outputs)
    if (auto named = settings.random_mode ? output.randomize(place.log) : output.write_playlist(); !named)
      return fail({texts::exception(named.error())});
  if (!job.rungs.empty())
    if (auto written = write_ladder(job); !written) return fail({texts::task_failed(valid_utf8(written.error()))});
  return succeeded(place, job, outputs, watch, verdict);
}

JobEnd run(const JobPlace& place, const SliceJob& job) {
  SharedState& state = place.state;
  if (state.stop_flag) return stopped(place);
  // ffmpeg runs in the output folder; where a process cannot start in a
  // folder that long and every name ffmpeg gets is absolute, it runs in the
  // temporary folder.
  std::optional<fs::path> folder = startable_folder(job.plan.task.outdir);
  if (!folder && !job.names_in_outdir) {
    std::error_code ec;
    folder = startable_folder(fs::temp_directory_path(ec));
  }
  if (!folder) return failed_with(place, {texts::cannot_start_in(), texts::reason_path_too_long(job.plan.task.outdir)});
  auto started = start_merged({job.command, *folder, job.folder_lock});
  if (!started) return failed(place, started.error());
  std::shared_ptr<MergedChild> child = std::move(started.value());
  const Registered registered(state.children, child);
  // A Stop that came before the handle was visible has no child to end.
  if (state.stop_flag) child->terminate();

  OutputWatch watch(place, job.plan, *child);
  if (auto read = read_to_end(place, *child, watch); !read) return failed(place, read.error());
  const Result<ExitStatus> waited = child->wait();
  if (state.stop_flag) return stopped_partway(place, watch.progress(), job);
  if (!waited) return failed(place, waited.error());
  if (const auto& codec = watch.facts().uncarried_codec()) {
    remove_outputs(job);
    return failed_with(place, {texts::copy_cannot_carry(*codec)});
  }
  if (const ExitStatus status = waited.value(); status != 0) {
    std::vector<std::string> said{texts::exit_code(status)};
    if (const std::string reason = failure_reason(watch.last_lines(), watch.ledger().first_error()); !reason.empty())
      said.push_back(valid_utf8(reason));
    return failed_after_run(place, job, said);
  }
  return finish_ok(place, job, watch);
}

}  // namespace

JobEnd run_single_job(const JobPlace& place, const SliceJob& job) {
  try {
    return run(place, job);
  } catch (const std::exception& e) {
    return failed(place, e.what());
  }
}

}  // namespace quillmar
