/*
 * Turns a folder into its list of videos plus a log line, or passes on the listing's error.
 */
#include "batch/chosen_folder.hpp"

#include "batch/texts.hpp"
#include "planning/input_files.hpp"

namespace quillmar {

Result<ChosenFolder> read_chosen_folder(const std::filesystem::path& folder) {
  auto found = collect_video_files(folder);
  if (!found) return Error{found.error()};
  ChosenFolder chosen;
  chosen.videos = std::move(*found);
  // The count comes from chosen.videos because found has been moved from; an empty list still
  // succeeds.
  if (!chosen.videos.empty()) chosen.loaded_line = texts::folder_loaded(chosen.videos.size(), folder);
  return chosen;
}

}  // namespace quillmar
