#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "base/os/process.hpp"
#include "batch/batch_progress.hpp"
#include "batch/log_queue.hpp"

namespace quillmar {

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

// Everything a front end shares with a batch's worker.
class SharedState {
 public:
  std::atomic<bool> stop_flag{false};
  LogQueue log_queue;
  ProcSlot proc;
  BatchProgress progress;
};

}  // namespace quillmar
