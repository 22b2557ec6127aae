#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <tuple>

#include "batch/batch_events.hpp"
#include "batch/batch_progress.hpp"
#include "batch/log_queue.hpp"
#include "batch/payload.hpp"
#include "cli/json_line.hpp"

namespace quillmar::cli {

// 0 when every file was sliced, 1 when one was not; a stop request's own
// status when one came.
int exit_status(const BatchEnd& end, int stopped_by);

// Writes a batch the way the user asked for it: the window's log lines on
// standard output, or one JSON event per line; and, on a terminal, a
// one-line progress bar on standard error. The worker's events and the main
// thread's ticks take turns, so lines and events keep their order.
class Report final : public BatchEvents {
 public:
  // `stopped_by`: the exit status a stop request asked for, 0 while none did.
  Report(bool json, bool progress_bar, LogQueue& log, const std::atomic<int>& stopped_by)
      : json_(json), bar_(progress_bar), log_(log), stopped_by_(stopped_by) {}

  void refused(const std::string& reason);
  void line(const std::string& text);
  void batch_started(const Payload& payload);
  void task_started(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) override;
  void task_ended(std::size_t index, const SliceTask& task, const JobEnd& end) override;
  // The queued log lines, and how far the batch has come.
  void tick(const ProgressView& view);
  void batch_ended(const BatchEnd& end) override;
  // The program's exit status, once the batch has ended.
  int exit_status() const { return exit_status_; }

 private:
  void drain();  // with the lock held
  void write(const std::string& text);
  void clear_bar();

  std::mutex mutex_;
  const bool json_;
  const bool bar_;
  LogQueue& log_;
  std::size_t total_ = 0;
  std::string bar_shown_;
  std::tuple<int, bool, int> progress_told_{-1, false, -2};
  const std::atomic<int>& stopped_by_;
  bool ended_ = false;
  int exit_status_ = 1;
};

}  // namespace quillmar::cli
