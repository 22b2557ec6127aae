#pragma once

// Linux: the processes a test started, found by what their command lines
// name, as another program would see them.
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A file of /proc, empty when its process is gone: one that ends between
// the open and the read makes the read fail with ESRCH, which libstdc++
// throws.
inline std::string proc_file(const std::filesystem::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

// The ids of the processes whose command line contains `text`.
inline std::vector<pid_t> processes_naming(const std::string& text) {
  std::vector<pid_t> pids;
  for (const auto& e : std::filesystem::directory_iterator("/proc"))
    if (proc_file(e.path() / "cmdline").find(text) != std::string::npos)
      pids.push_back(std::atoi(e.path().filename().c_str()));
  return pids;
}

// Gone, or a zombie waiting for its parent to reap it.
inline bool process_ended(pid_t pid) {
  const std::string line = proc_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t state = line.rfind(") ");
  return line.empty() || (state != std::string::npos && line.size() > state + 2 && line[state + 2] == 'Z');
}
