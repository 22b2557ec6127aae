#pragma once

#include <filesystem>
#include <string>

namespace quillmar {

// One input's planned job.
struct SliceTask {
  std::filesystem::path input_path;  // as selected, not canonicalised
  std::filesystem::path outdir;      // receives the segments and the playlist
  std::string prefix;                // segment names start with prefix + "_"
  std::string playlist_name;         // empty when no playlist is made

  bool operator==(const SliceTask&) const = default;
};

}  // namespace quillmar
