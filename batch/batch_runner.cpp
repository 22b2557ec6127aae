#include "batch/batch_runner.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/duration.hpp"
#include "base/os/folder_lock.hpp"
#include "base/os/native.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "batch/batch_events.hpp"
#include "batch/cleanup.hpp"
#include "batch/job_runner.hpp"
#include "batch/texts.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/tool_location.hpp"
#include "planning/name_rules.hpp"
#include "planning/task_files.hpp"
#include "planning/wildcard.hpp"

namespace quillmar {

namespace {

// Jobs that ffmpeg would "finish" without making what was asked for fail
// before it runs, with the reason; warnings are collected for the header.
std::optional<std::string> refuse_before_running(const SliceTask& task, const RunSettings& settings,
                                                 const TaskFiles& files, std::vector<JobWarning>& warnings) {
  if (is_foreign_extension(settings))
    warnings.push_back({texts::foreign_extension_kind(), settings.make_m3u8
                                                             ? texts::mpegts_suffix_warning(settings.ext)
                                                             : texts::mpegts_segments_warning(settings.ext)});
  if (!settings.make_m3u8) return std::nullopt;
  if (const auto placeholder = hls_placeholder(task, settings.ext)) return texts::hls_placeholder(*placeholder);
  // The init segment's name stands in a quoted attribute on one line.
  if (files.fmp4() && task.prefix.find_first_of("\"\r\n") != std::string::npos) return texts::fmp4_init_name();
  return std::nullopt;
}

// ffmpeg's -y overwrites whatever its segment pattern or playlist names: one
// of the batch's inputs lying in the output folder under such a name would
// be lost. The input it would overwrite, if any.
std::optional<std::filesystem::path> input_in_the_way(
    const SliceTask& task, const RunSettings& settings, const TaskFiles& files,
    const std::unordered_map<std::string, std::vector<std::filesystem::path>>& inputs_by_folder) {
  const auto found = inputs_by_folder.find(case_free_key(task.outdir));
  if (found == inputs_by_folder.end()) return std::nullopt;
  const NamePattern playlist = NamePattern::wildcard(files.playlist());
  const NamePattern muxer_temporary = NamePattern::wildcard(files.muxer_temporary());
  const NamePattern init_segment = NamePattern::wildcard(files.init_segment());
  for (const std::filesystem::path& input : found->second) {
    const std::string name = file_name_bytes(input);
    if (files.numbered_segments().matches(name) || (files.fmp4() && init_segment.matches(name)) ||
        (settings.make_m3u8 && !files.playlist().empty() && (playlist.matches(name) || muxer_temporary.matches(name))))
      return input;
  }
  return std::nullopt;
}

// The folders a task cleans or writes: the shared out_slices above a
// per-input folder, then the output folder.
std::vector<std::filesystem::path> folders_to_lock(const SliceTask& task) {
  const std::filesystem::path parent = task.outdir.parent_path();
  if (file_name_bytes(parent) == OUTDIR_NAME) return {parent, task.outdir};
  return {task.outdir};
}

// The folders on the way to `folder` that do not exist yet, deepest first.
std::vector<std::filesystem::path> missing_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path at = folder; !at.empty() && at != at.parent_path(); at = at.parent_path()) {
    if (std::filesystem::exists(std::filesystem::symlink_status(at, ec))) break;
    missing.push_back(at);
  }
  return missing;
}

// Removes those of the folders (deepest first) that hold nothing but the
// folder lock's file; the lock must be released.
void remove_if_empty(const std::vector<std::filesystem::path>& folders) {
  for (const std::filesystem::path& folder : folders) {
    std::error_code ec;
    const auto listing = native::list_folder(folder);
    const std::size_t count = listing ? listing->size() : 0;
    if (count == 1 && listing->front().name == FolderLock::FILE_NAME)
      std::filesystem::remove(folder / FolderLock::FILE_NAME, ec);
    else if (count > 0)
      return;
    if (!std::filesystem::remove(folder, ec)) return;
  }
}

// The batch's inputs, known two ways: by the case-free key of each file, and
// by the key of the folder each one really lies in.
struct BatchInputs {
  std::unordered_set<std::string> keys;
  std::unordered_map<std::string, std::vector<std::filesystem::path>> by_folder;

  explicit BatchInputs(const std::vector<SliceTask>& tasks) {
    for (const SliceTask& task : tasks) {
      // One key for "the same file" and "the same folder": a link is where
      // it leads, so an input that is a link into an output folder is the
      // file there.
      std::filesystem::path real = real_path(task.input_path);
      keys.insert(to_lower(path_bytes(real)));
      by_folder[to_lower(path_bytes(real.parent_path()))].push_back(std::move(real));
    }
  }
};

// Why the task cannot start, if it cannot: its input is gone or no plain
// file (a pipe or a device would block ffmpeg, and every probe, in open()),
// or the job would overwrite another input.
std::optional<std::string> input_refusal(const SliceTask& task, const RunSettings& settings, const TaskFiles& files,
                                         const BatchInputs& inputs) {
  std::error_code ec;
  if (!std::filesystem::exists(task.input_path, ec) && !ec) return texts::input_gone(task.input_path);
  if (!std::filesystem::is_regular_file(task.input_path, ec)) return texts::input_not_a_file(task.input_path);
  if (const auto input = input_in_the_way(task, settings, files, inputs.by_folder))
    return texts::input_would_be_overwritten(*input);
  return std::nullopt;
}

// One run at a time in every folder a job cleans or writes, from clean-up
// to the last rename: the shared out_slices above a per-input folder first,
// then the output folder. The batch's own jobs running at once share the
// lock of a shared out_slices; an output folder is one job's alone.
class BatchLocks {
 public:
  // The task's locks, or why they cannot be had.
  Result<std::vector<std::shared_ptr<FolderLock>>> lock(const SliceTask& task) {
    std::vector<std::shared_ptr<FolderLock>> locks;
    const std::vector<std::filesystem::path> folders = folders_to_lock(task);
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const bool shared = i + 1 < folders.size();
      auto taken = shared ? take_shared(folders[i]) : take(folders[i]);
      if (!taken) return Error{taken.error()};
      locks.push_back(std::move(taken.value()));
    }
    return locks;
  }

 private:
  static Result<std::shared_ptr<FolderLock>> take(const std::filesystem::path& folder) {
    FolderLock::Attempt locked = FolderLock::take(folder);
    if (!locked.lock) return Error{locked.busy ? texts::folder_busy(folder) : texts::folder_not_locked(locked.error)};
    return std::make_shared<FolderLock>(std::move(*locked.lock));
  }

  Result<std::shared_ptr<FolderLock>> take_shared(const std::filesystem::path& folder) {
    const std::lock_guard guard(mutex_);
    std::weak_ptr<FolderLock>& held = held_[case_free_key(folder)];
    if (auto lock = held.lock()) return lock;
    auto taken = take(folder);
    if (taken) held = taken.value();
    return taken;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<FolderLock>> held_;
};

// The batch's events, told one at a time by jobs running at once.
class SerialEvents final : public BatchEvents {
 public:
  explicit SerialEvents(BatchEvents& events) : events_(events) {}
  void task_started(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) override {
    const std::lock_guard guard(mutex_);
    events_.task_started(index, task, command);
  }
  void task_ended(std::size_t index, const SliceTask& task, const JobEnd& end) override {
    const std::lock_guard guard(mutex_);
    events_.task_ended(index, task, end);
  }
  void batch_ended(const BatchEnd& end) override { events_.batch_ended(end); }

 private:
  BatchEvents& events_;
  std::mutex mutex_;
};

// What became of one task, for the batch's tallies.
struct TaskOutcome {
  enum class Result { not_run, ok, failed, stopped };
  Result result = Result::not_run;
  std::vector<JobWarning> warnings;  // of a finished file
};

// The kinds of warning the finished files had, in the order first seen.
std::vector<std::string> warning_kinds(const std::vector<FileWarnings>& warned) {
  std::vector<std::string> kinds;
  for (const FileWarnings& file : warned)
    for (const JobWarning& warning : file.warnings)
      if (std::find(kinds.begin(), kinds.end(), warning.kind) == kinds.end()) kinds.push_back(warning.kind);
  return kinds;
}

// The summary in the log and the end record. Most users read only the box:
// it names the warnings the log holds.
void finish(SharedState& state, BatchEnd& end) {
  std::vector<std::string> lines{""};
  if (state.stop_flag) {
    end.outcome = BatchEnd::Outcome::stopped;
    lines.push_back(texts::stopped_summary(end.succeeded, end.files));
  } else if (!end.failed_names.empty()) {
    end.outcome = BatchEnd::Outcome::failed;
    lines.push_back(texts::failed_summary(end.succeeded, end.failed_names.size()));
    lines.push_back(texts::failed_files(end.failed_names));
  } else {
    end.outcome = BatchEnd::Outcome::done;
    lines.push_back(texts::done_summary(end.succeeded));
  }
  end.summary = lines[1];
  if (!end.warnings.empty()) {
    const std::string line = texts::warned_files(end.warnings.size(), warning_kinds(end.warnings));
    lines.push_back(line);
    state.progress.set_warnings(line + texts::read_the_log());
    // A box that is not "完成" says to read the log after the summary anyway.
    const bool done = end.outcome == BatchEnd::Outcome::done;
    end.summary.append("\n").append(line).append(done ? texts::read_the_log() : "");
  }
  state.progress.end(state.stop_flag);
  state.log_queue.put_all(lines);
}

// What every task of a batch shares.
struct BatchRun {
  SharedState& state;
  const Payload& payload;
  const BatchTools& tools;
  SerialEvents events;
  const std::filesystem::path ffprobe;
  const BatchInputs inputs;
  BatchLocks locks;
};

// Runs the task at `index` (from 1) into `log`. An error is a failure
// outside any single job; it ends the batch.
Status run_task(BatchRun& run, std::size_t index, LogQueue& log, TaskOutcome& outcome) {
  SharedState& state = run.state;
  const RunSettings& settings = run.payload.settings;
  const SliceTask& task = run.payload.tasks[index - 1];
  const int file = static_cast<int>(index);
  const std::string name = valid_utf8(file_name_bytes(task.input_path));
  state.progress.begin_file(file);
  std::vector<std::string> header = texts::task_header(index, run.payload.tasks.size(), task, settings);
  const auto fail_task = [&](const std::string& reason, std::optional<std::string> cause = std::nullopt) {
    header.push_back(texts::task_failed(reason));
    if (cause) header.push_back(*cause);
    log.put_all(header);
    outcome.result = TaskOutcome::Result::failed;
    state.progress.end_file(file, false, name);
    run.events.task_ended(
        index, task, {JobResult::failed, cause ? header[header.size() - 2] + "\n" + *cause : header.back(), {}, {}});
    return Done{};
  };

  const TaskPlan plan{task, settings};
  const TaskFiles& files = plan.files;
  if (const auto refusal = input_refusal(task, settings, files, run.inputs)) return fail_task(*refusal);
  // A name the file system cannot take fails before anything is written.
  if (const auto longest = files.longest_name(settings); longest.length > NAME_LIMIT)
    return fail_task(texts::name_too_long(longest.name),
                     texts::reason_name_too_long(longest.length, NAME_LIMIT, HOST_PLATFORM));
  const std::vector<std::filesystem::path> created = missing_folders(task.outdir);
  if (auto made = make_output_folder(task); !made) return Error{made.error()};
  auto locks = run.locks.lock(task);
  if (!locks) return fail_task(locks.error());
  auto cleaned = cleanup_previous_outputs(plan, run.inputs.keys);
  if (!cleaned) return fail_task(cleaned.error());
  const SourceFacts source =
      run.tools.probe_source ? run.tools.probe_source(run.ffprobe, task.input_path, state.stop_flag) : SourceFacts{};
  const auto command_for = [&](const TaskPlan& chosen) {
    return build_command(
        chosen, run.payload.ffmpeg, run.ffprobe,
        [&](const std::filesystem::path& program, const std::filesystem::path& input) {
          return run.tools.probe(program, input, state.stop_flag);
        },
        source);
  };
  auto command = command_for(plan);
  if (!command) return Error{command.error()};
  if (command->refusal) return fail_task(*command->refusal);
  std::vector<JobWarning> warnings = std::move(*cleaned);
  if (command->silence_added)
    warnings.push_back({texts::silence_added_kind(), texts::silence_added(*command->silence_added)});
  if (source.whole_bytes) warnings.push_back({texts::cut_recording_kind(), texts::cut_recording()});
  if (auto refusal = refuse_before_running(task, settings, files, warnings)) return fail_task(*refusal);

  for (const JobWarning& warning : warnings) header.push_back(warning.line);
  if (!command->conversions.empty()) header.push_back(texts::strict_conversions(command->conversions));
  if (!command->rungs.empty()) header.push_back(texts::ladder_rungs(command->rungs));
  header.push_back(texts::command_heading());
  header.push_back(valid_utf8(display_command(*command, task)));
  log.put_all(header);
  run.events.task_started(index, task, command->args);

  JobEnd job = run_single_job({state, log, file},
                              {command->args, plan, command->playlist_path, run.inputs.keys, source,
                               locks->back()->native_handle(), command->rungs, command->names_relative_to_outdir});
  // A source fMP4 does not play right: the same again as MPEG-TS, which
  // keeps every frame's time and holds the picture over its pauses.
  if (job.mpegts_instead != JobEnd::Refit::none) {
    RunSettings mpegts = settings;
    mpegts.ext = "ts";
    const TaskPlan as_mpegts{task, mpegts};
    const JobWarning moved{texts::mpegts_instead_kind(), job.mpegts_instead == JobEnd::Refit::frames_moved
                                                             ? texts::frames_moved(job.reason)
                                                             : texts::picture_pauses(job.reason)};
    const auto again_cleaned = cleanup_previous_outputs(as_mpegts, run.inputs.keys);
    if (!again_cleaned) return fail_task(again_cleaned.error());
    auto again = command_for(as_mpegts);
    if (!again) return Error{again.error()};
    log.put_all(
        std::vector<std::string>{moved.line, texts::command_heading(), valid_utf8(display_command(*again, task))});
    job = run_single_job({state, log, file},
                         {again->args, as_mpegts, again->playlist_path, run.inputs.keys, source,
                          locks->back()->native_handle(), again->rungs, again->names_relative_to_outdir});
    job.warnings.insert(job.warnings.begin(), moved);
  }
  job.warnings.insert(job.warnings.begin(), warnings.begin(), warnings.end());
  const JobResult result = job.result;
  if (result == JobResult::ok) outcome.warnings = job.warnings;
  run.events.task_ended(index, task, job);
  if (result == JobResult::stopped) {
    outcome.result = TaskOutcome::Result::stopped;
    return Done{};
  }
  outcome.result = result == JobResult::ok ? TaskOutcome::Result::ok : TaskOutcome::Result::failed;
  if (result != JobResult::ok) {
    // A failed first run leaves no empty folders behind.
    locks->clear();
    remove_if_empty(created);
  }
  state.progress.end_file(file, result == JobResult::ok, name);
  return Done{};
}

// Runs the tasks, up to payload.jobs at once, and tallies them in their
// order. With several at once each task's lines go to the log as one block
// when it ends, so that every block reads as it would alone.
Status run_tasks(SharedState& state, const Payload& p, const BatchTools& tools, BatchEvents& events, BatchEnd& end) {
  BatchRun run{state, p, tools, SerialEvents(events), tools.find_ffprobe(p.ffmpeg), BatchInputs(p.tasks), {}};
  const std::size_t total = p.tasks.size();
  std::vector<TaskOutcome> outcomes(total);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> leave{false};  // a stopped job or a batch error: no more tasks
  std::mutex failure_mutex;
  std::optional<std::string> failure;
  std::size_t failure_index = 0;
  // One task at a time (one job, or one file) streams its lines as it goes.
  const std::size_t workers = std::min(std::max<std::size_t>(p.jobs, 1), total);
  const bool blocks = workers > 1;
  const auto work = [&] {
    for (;;) {
      if (state.stop_flag || leave) return;
      const std::size_t i = next++;
      if (i >= total) return;
      LogQueue block;
      LogQueue& log = blocks ? block : state.log_queue;
      Status ran = Done{};
      try {
        ran = run_task(run, i + 1, log, outcomes[i]);
      } catch (const std::exception& e) {
        ran = Error{e.what()};
      }
      if (blocks) {
        std::vector<std::string> lines;
        block.take().for_each([&](std::string_view line) { lines.emplace_back(line); });
        state.log_queue.put_all(lines);
      }
      if (outcomes[i].result == TaskOutcome::Result::stopped) leave = true;
      if (!ran) {
        const std::lock_guard guard(failure_mutex);
        if (!failure) {
          failure = ran.error();
          failure_index = i;
        }
        leave = true;
      }
    }
  };
  if (!blocks) {
    work();
  } else {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  }
  for (std::size_t i = 0; i < total; ++i) {
    const TaskOutcome& outcome = outcomes[i];
    if (outcome.result == TaskOutcome::Result::ok) {
      ++end.succeeded;
      if (!outcome.warnings.empty()) end.warnings.push_back({p.tasks[i].input_path, outcome.warnings});
    } else if (outcome.result == TaskOutcome::Result::failed) {
      end.failed_names.push_back(valid_utf8(file_name_bytes(p.tasks[i].input_path)));
    }
  }
  if (!failure) return Done{};
  end.ended_by = valid_utf8(file_name_bytes(p.tasks[failure_index].input_path));
  for (std::size_t i = 0; i < total; ++i)
    end.not_started += i != failure_index && outcomes[i].result == TaskOutcome::Result::not_run;
  return Error{*failure};
}

}  // namespace

BatchTools BatchTools::real() {
  BatchTools tools;
  tools.find_ffprobe = [](const std::filesystem::path& ffmpeg) { return quillmar::find_ffprobe(ffmpeg); };
  tools.probe = [](const std::filesystem::path& ffprobe, const std::filesystem::path& input,
                   const std::atomic<bool>& stop) { return probe_video(ffprobe, input, &stop); };
  tools.probe_source = [](const std::filesystem::path& ffprobe, const std::filesystem::path& input,
                          const std::atomic<bool>& stop) { return quillmar::probe_source(ffprobe, input, &stop); };
  return tools;
}

void run_batch(SharedState& state, const Payload& payload, BatchEvents& events, const BatchTools& tools) {
  BatchEnd end;
  end.files = payload.tasks.size();
  std::string failure;
  state.progress.weigh_by_size(payload.tasks);
  try {
    const Status finished = run_tasks(state, payload, tools, events, end);
    if (finished) {
      finish(state, end);
      events.batch_ended(end);
      return;
    }
    failure = finished.error();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  state.progress.fail_running();
  state.progress.end(false);
  std::string line(1, '\n');  // appended: GCC 12 misreads "\n" + a temporary (-Wrestrict)
  state.log_queue.put(line.append(texts::exception(failure)));
  end.outcome = BatchEnd::Outcome::error;
  end.summary = texts::exception_summary();
  events.batch_ended(end);
}

}  // namespace quillmar
