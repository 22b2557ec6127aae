#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "batch/job_warning.hpp"
#include "batch/shared_state.hpp"
#include "ffmpeg/source_facts.hpp"
#include "planning/ladder.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"
#include "planning/task_plan.hpp"

namespace quillmar {

enum class JobResult { ok, failed, stopped };

// How a job ended: its result; for a failed or stopped job the lines the log
// gave the reason in; for a finished one the files it left (its segments as
// finally named, then the playlist); the warnings it logged.
struct JobEnd {
  JobResult result = JobResult::failed;
  std::string reason;
  std::vector<std::filesystem::path> outputs;
  std::vector<JobWarning> warnings;
  // Failed without a word in the log, its files gone, since this source
  // does not play right in fMP4 and does in MPEG-TS: ffmpeg's MP4 muxer
  // moved frames off their times, or the picture pauses where a browser
  // would skip the sound. `reason` says where, or how long.
  enum class Refit { none, frames_moved, picture_pauses };
  Refit mpegts_instead = Refit::none;
};

// Where a job reports: the batch it belongs to, the log its lines go to
// (the batch's, or a block of its own written when it ends) and its place
// in the batch, from 1, for the progress.
struct JobPlace {
  SharedState& state;
  LogQueue& log;
  int file = 1;
};

// One run of ffmpeg for a task: its command line, what it makes, and what it
// must leave alone.
struct SliceJob {
  const std::vector<std::string>& command;
  const TaskPlan& plan;
  const std::filesystem::path& playlist_path;     // empty without a playlist
  const std::unordered_set<std::string>& inputs;  // case-free keys of files never deleted
  const SourceFacts& source = UNKNOWN_SOURCE;     // what the source states of itself
  std::intptr_t folder_lock = -1;                 // a FolderLock's native handle the child's tree keeps open
  // A ladder's renditions, each one's files those of rung_task; the
  // playlist lists them.
  const std::vector<Rung>& rungs = NO_RUNGS;
  // The command names its files relative to the output folder, which it
  // must therefore run in.
  bool names_in_outdir = false;

  static inline const std::vector<Rung> NO_RUNGS{};
};

// Runs the job, streaming ffmpeg's output lines into the log. Never throws:
// every failure becomes JobResult::failed with a log line.
JobEnd run_single_job(const JobPlace& place, const SliceJob& job);

}  // namespace quillmar
