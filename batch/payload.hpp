#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// The validated settings of one batch, copied out of the window at Start.
struct Payload {
  std::vector<SliceTask> tasks;
  std::filesystem::path ffmpeg;
  RunSettings settings;
  // Tasks run at once, each its own ffmpeg; the window runs one.
  std::size_t jobs = 1;
};

}  // namespace quillmar
