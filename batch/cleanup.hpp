#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/platform.hpp"
#include "base/result.hpp"
#include "batch/job_warning.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"
#include "planning/task_plan.hpp"

namespace quillmar {

// How names in `folder` compare: as on `platform`, or folded where the
// folder's file system resolves them so (macOS's default disk, FAT and exFAT
// sticks): its lock file, or its own name, under another spelling is the
// same entry there.
NameCase names_rule(const std::filesystem::path& folder, Platform platform = HOST_PLATFORM);

// Creates the task's output folder with its parents; an existing one is fine.
Status make_output_folder(const SliceTask& task);

// Deletes what earlier runs left in the task's output folder, made before
// by make_output_folder (and, for a dedicated batch folder, in the shared
// out_slices above it). A per-input folder that is a link, or lies elsewhere
// than in out_slices, is not dedicated: only this task's segments and
// playlist are deleted there. Files whose case-free key is in `inputs` are
// never deleted. Only an output folder that cannot be listed is an error.
// The notes for the log: a playlist of another video replaced, or one of an
// earlier run deleted, whose segments stay.
Result<std::vector<JobWarning>> cleanup_previous_outputs(const TaskPlan& plan,
                                                         const std::unordered_set<std::string>& inputs,
                                                         Platform platform = HOST_PLATFORM);

// Deletes a job's playlist and the HLS muxer's temporary one beside it.
void remove_playlist_files(const std::filesystem::path& playlist_path, const std::unordered_set<std::string>& inputs);

// Deletes what a job that ran wrote: its segments, its playlist and the HLS
// muxer's temporary playlist. Files whose case-free key is in `inputs` stay.
void remove_job_outputs(const TaskPlan& plan, const std::filesystem::path& playlist_path,
                        const std::unordered_set<std::string>& inputs, Platform platform = HOST_PLATFORM);

}  // namespace quillmar
