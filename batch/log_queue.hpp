#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quillmar {

// Unbounded first-in-first-out queue of log lines: any number of producers,
// one consumer that takes everything at once.
class LogQueue {
 public:
  void put(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }

  template <typename Range>
  void put_all(Range&& lines) {
    std::lock_guard lock(mutex_);
    for (auto& line : lines) lines_.push_back(std::move(line));
  }

  std::vector<std::string> take_all() {
    std::vector<std::string> taken;
    std::lock_guard lock(mutex_);
    taken.swap(lines_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace quillmar
