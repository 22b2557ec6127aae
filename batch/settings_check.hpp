#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "batch/payload.hpp"
#include "planning/name_rules.hpp"

namespace quillmar {

// The selection and the settings' fields as the user left them, read at
// Start; texts are UTF-8 and untrimmed.
struct SettingsFields {
  std::vector<std::filesystem::path> inputs;
  std::string seconds{DEFAULT_SEGMENT_SECONDS};
  std::string ext{"ts"};
  std::string prefix;
  std::string playlist_name{DEFAULT_PLAYLIST_NAME};
  std::string ffmpeg;
  bool make_m3u8 = true;
  bool strict = false;
  bool random_mode = false;
  std::string ladder;  // empty, "auto", or shorter sides: "720,480,360"
  // Tasks run at once; the window runs one.
  std::size_t jobs = 1;
  // A script that names an ffmpeg must get that one or nothing; the window
  // falls back to the one it finds.
  bool named_ffmpeg_only = false;
};

// Checks the fields in the order a user meets the problems and plans the
// tasks: the payload of a batch, or the error box's exact text for the
// first problem. With a playlist the tasks carry its normalised name.
Result<Payload> check_settings(const SettingsFields& fields);

}  // namespace quillmar
