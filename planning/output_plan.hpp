#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "planning/slice_task.hpp"

namespace quillmar {

std::vector<std::filesystem::path> build_output_dirs(const std::vector<std::filesystem::path>& inputs);

// The "输出目录" field's text for a selection.
std::string build_outdir_preview(const std::vector<std::filesystem::path>& inputs);

std::vector<SliceTask> build_slice_tasks(const std::vector<std::filesystem::path>& inputs, std::string_view raw_prefix,
                                         std::string_view playlist_name, bool make_m3u8);

// Later duplicates dropped, comparing lower-cased string forms.
std::vector<std::filesystem::path> distinct_folders(const std::vector<std::filesystem::path>& folders);

}  // namespace quillmar
