#pragma once

#include <utility>

#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"
#include "planning/task_files.hpp"

namespace quillmar {

// One task with the settings it runs under and the names they give it,
// worked out once: clean-up, the command and the job all read this.
struct TaskPlan {
  TaskPlan(SliceTask slice, RunSettings chosen)
      : task(std::move(slice)), settings(std::move(chosen)), files(TaskFiles::of(task, settings)) {}

  SliceTask task;
  RunSettings settings;
  TaskFiles files;
};

}  // namespace quillmar
