#pragma once

#include <string>

#include "planning/ladder.hpp"

namespace quillmar {

// How every job of a batch runs, as chosen in the window: built once at
// Start and passed by reference to each step of a job.
struct RunSettings {
  double seconds = 0;
  std::string ext;
  bool strict = false;
  bool make_m3u8 = false;
  bool random_mode = false;
  // Strict slicing with a playlist only: renditions beside the source's.
  LadderRequest ladder = {};
};

}  // namespace quillmar
