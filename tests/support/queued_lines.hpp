#pragma once

#include <string>
#include <vector>

#include "batch/log_queue.hpp"

// Everything the queue holds, as lines, oldest first.
inline std::vector<std::string> take_all(quillmar::LogQueue& queue) {
  std::vector<std::string> lines;
  queue.take().for_each([&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}
