#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "batch/shared_state.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

enum class JobResult { ok, failed, stopped };

// A line the log warned a job with ("警告：…" or "提示：…"), and its kind in a
// few words for the batch's closing line.
struct JobWarning {
  std::string kind;
  std::string line;
};

// How a job ended: its result; for a failed or stopped job the lines the log
// gave the reason in; for a finished one the files it left (its segments as
// finally named, then the playlist); the warnings it logged.
struct JobEnd {
  JobResult result = JobResult::failed;
  std::string reason;
  std::vector<std::filesystem::path> outputs;
  std::vector<JobWarning> warnings;
};

// Where a job reports: the batch it belongs to, the log its lines go to
// (the batch's, or a block of its own written when it ends) and its place
// in the batch, from 1, for the progress.
struct JobPlace {
  SharedState& state;
  LogQueue& log;
  int file = 1;
};

// Runs ffmpeg once for a task, streaming its output lines into the log.
// Never throws: every failure becomes JobResult::failed with a log line.
// Files whose case-free key is in `inputs` are never deleted. The child's
// tree keeps `folder_lock` (a FolderLock's native handle) open.
JobEnd run_single_job(const JobPlace& place, const std::vector<std::string>& cmd, const SliceTask& task,
                      const RunSettings& settings, const std::filesystem::path& playlist_path,
                      const std::unordered_set<std::string>& inputs = {}, std::intptr_t folder_lock = -1);

}  // namespace quillmar
