#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "planning/slice_task.hpp"

namespace quillmar {

// The validated settings of one batch, copied out of the window at Start.
struct Payload {
  std::vector<SliceTask> tasks;
  double seconds = 0;
  std::string ext;
  std::filesystem::path ffmpeg;
  bool strict = false;
  bool make_m3u8 = false;
  bool random_mode = false;
};

}  // namespace quillmar
