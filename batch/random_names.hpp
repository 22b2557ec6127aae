#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/platform.hpp"
#include "base/result.hpp"
#include "batch/log_queue.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// Old segment name (as text) → new name.
using NameMapping = std::map<std::string, std::string>;

// Rewrites a playlist's segment lines through `mapping`; tag lines, blank
// lines and lines naming other files stay as they are. Line ends become the
// platform's.
std::string rewrite_playlist(std::string_view content, const NameMapping& mapping, Platform platform = host_platform);

// Renames the task's numbered segments to random names and points the
// playlist at them. Progress lines go to `log`.
Status randomize_segment_names(const SliceTask& task, const RunSettings& settings,
                               const std::filesystem::path& playlist_path, LogQueue& log,
                               Platform platform = host_platform);

}  // namespace quillmar
