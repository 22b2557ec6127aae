#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/os/process.hpp"
#include "batch/batch_progress.hpp"
#include "batch/log_queue.hpp"

namespace quillmar {

class BatchEvents;  // batch/batch_events.hpp

// The running ffmpeg child, written by the worker and read by Stop.
class ProcSlot {
 public:
  void set(std::shared_ptr<MergedChild> child) {
    std::lock_guard lock(mutex_);
    child_ = std::move(child);
  }
  void clear() { set(nullptr); }
  std::shared_ptr<MergedChild> get() {
    std::lock_guard lock(mutex_);
    return child_;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<MergedChild> child_;
};

// Everything the window shares with a batch worker. The worker co-owns it, so
// a worker that outlives the window never reaches freed memory.
class SharedState {
 public:
  std::atomic<bool> stop_flag{false};
  LogQueue log_queue;
  ProcSlot proc;
  BatchProgress progress;
  // Set before the worker starts, by a front-end that wants them; none for
  // the window.
  std::shared_ptr<BatchEvents> events;

  // The window installs the completion hand-over and removes it when it goes
  // away; a batch that ends afterwards hands over nothing.
  void set_completion(std::function<void(bool, std::string)> handler) {
    std::lock_guard lock(completion_mutex_);
    completion_ = std::move(handler);
  }
  void complete(bool ok, std::string summary) {
    std::lock_guard lock(completion_mutex_);
    if (completion_) completion_(ok, std::move(summary));
  }

 private:
  std::mutex completion_mutex_;
  std::function<void(bool, std::string)> completion_;
};

}  // namespace quillmar
