#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"

// Where POSIX systems differ in starting a child cleanly. spawn_linux.cpp uses
// calls only Linux has; spawn_portable.cpp serves every other POSIX system
// (and Linux too in a build that asks for it, so it is tested here).
namespace quillmar::spawn_support {

// What a child does between its start and its program, in this order.
struct ChildSetup {
  std::filesystem::path folder;             // changed into; empty: ours
  bool null_input = false;                  // standard input from /dev/null
  std::vector<std::pair<int, int>> copies;  // dup2(from, to)
  int lowest_stray = 3;                     // every descriptor from here up is closed
};

// Starts `program` (a path, or with search_path a name looked up in PATH) in
// a process group of its own, with default signal dispositions and an empty
// mask. A bound child is also killed when the thread that started it ends,
// the program's death included, where the system can say so (Linux); on
// other systems it runs on until it is ended.
Result<pid_t> start_child(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup,
                          bool search_path, bool bound);

// start_child through posix_spawn, which cannot bind a child: every system.
Result<pid_t> posix_spawn_child(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup,
                                bool search_path);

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
