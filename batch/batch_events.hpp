#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/job_runner.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// What a batch tells besides its log lines, for front-ends that hand it on
// to other programs (the command line's JSON). Called on the worker thread.
class BatchEvents {
 public:
  virtual ~BatchEvents() = default;
  // The task's ffmpeg is about to run with this argument list.
  virtual void task_started(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) = 0;
  // The task ended; a task refused before ffmpeg ran ends failed, with the
  // refusal as its reason.
  virtual void task_ended(std::size_t index, const SliceTask& task, const JobEnd& end) = 0;
};

}  // namespace quillmar
