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

// The ids of the processes whose command line contains `text`.
inline std::vector<pid_t> processes_naming(const std::string& text) {
  std::vector<pid_t> pids;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find(text) != std::string::npos) pids.push_back(std::atoi(e.path().filename().c_str()));
  }
  return pids;
}

// Gone, or a zombie waiting for its parent to reap it.
inline bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t state = line.rfind(") ");
  return !stat || (state != std::string::npos && line.size() > state + 2 && line[state + 2] == 'Z');
}
