#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/os/process.hpp"
#include "batch/batch_progress.hpp"
#include "batch/log_queue.hpp"

namespace quillmar {

// The running ffmpeg children (one per job running at once), written by the
// workers and read by Stop.
class RunningChildren {
 public:
  // Told of each child added, after it is listed; set before any is.
  void on_added(std::function<void()> added) { added_ = std::move(added); }
  void add(std::shared_ptr<MergedChild> child) {
    {
      std::lock_guard lock(mutex_);
      children_.push_back(std::move(child));
    }
    if (added_) added_();
  }
  void remove(const std::shared_ptr<MergedChild>& child) {
    std::lock_guard lock(mutex_);
    std::erase(children_, child);
  }
  // Those that have not exited yet.
  std::vector<std::shared_ptr<MergedChild>> running() {
    std::vector<std::shared_ptr<MergedChild>> found;
    std::lock_guard lock(mutex_);
    for (const auto& child : children_)
      if (!child->has_exited()) found.push_back(child);
    return found;
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<MergedChild>> children_;
  std::function<void()> added_;
};

// Everything a front end shares with a batch's worker.
class SharedState {
 public:
  std::atomic<bool> stop_flag{false};
  LogQueue log_queue;
  RunningChildren children;
  BatchProgress progress;
};

}  // namespace quillmar
