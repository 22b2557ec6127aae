#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/job_runner.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// A finished file the log warned about, with its warnings.
struct FileWarnings {
  std::filesystem::path input;
  std::vector<JobWarning> warnings;
};

// How a batch ended: the one record every front end gets, made from the
// batch's own tallies.
struct BatchEnd {
  enum class Outcome {
    done,     // every file sliced
    failed,   // one or more files failed
    stopped,  // Stop ended it
    error,    // a failure outside any single file ended it
  };
  Outcome outcome = Outcome::done;
  std::size_t files = 0;
  std::size_t succeeded = 0;
  std::vector<std::string> failed_names;
  std::vector<FileWarnings> warnings;
  // After a failure outside any single file: the file whose task met it,
  // and how many files were never started.
  std::string ended_by;
  std::size_t not_started = 0;
  // The box's text: the summary, and what the log warned of.
  std::string summary;
};

// What a batch tells besides its log lines. Called on the worker thread.
class BatchEvents {
 public:
  virtual ~BatchEvents() = default;
  // The task's ffmpeg is about to run with this argument list.
  virtual void task_started(std::size_t /*index*/, const SliceTask& /*task*/,
                            const std::vector<std::string>& /*command*/) {}
  // The task ended; a task refused before ffmpeg ran ends failed, with the
  // refusal as its reason.
  virtual void task_ended(std::size_t /*index*/, const SliceTask& /*task*/, const JobEnd& /*end*/) {}
  // The batch's last word: its summary is in the log by now.
  virtual void batch_ended(const BatchEnd& end) = 0;
};

}  // namespace quillmar
