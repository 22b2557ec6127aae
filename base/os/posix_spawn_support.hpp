#pragma once

#include <spawn.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "base/result.hpp"

// Where POSIX systems differ in starting a child cleanly. spawn_linux.cpp uses
// calls only Linux has; spawn_portable.cpp serves every other POSIX system
// (and Linux too in a build that asks for it, so it is tested here).
namespace quillmar::spawn_support {

// A pipe whose ends close on exec: {read end, write end}.
Result<std::pair<int, int>> cloexec_pipe();

// Spawn flags to add to the defaults.
short extra_spawn_flags();

// Appended after every other file action: the child keeps no descriptor
// from `lowest` on (above standard error, or above a descriptor handed down).
void close_stray_descriptors(posix_spawn_file_actions_t* actions, int lowest);

// Descriptors that would survive exec, read from fd_folder ("/dev/fd") when a
// file system of its own serves it, else tried one by one up to the limit.
// Only where stray descriptors are closed by list (spawn_portable.cpp).
std::vector<int> inheritable_descriptors(const std::filesystem::path& fd_folder);

}  // namespace quillmar::spawn_support
