#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_events.hpp"
#include "batch/batch_progress.hpp"
#include "batch/log_queue.hpp"
#include "batch/payload.hpp"

namespace quillmar::cli {

// 0 when every file was sliced, 1 when one was not; a stop request's own
// status when one came.
int exit_status(const BatchEnd& end, int stopped_by);

// Writes a batch the way the user asked for it (text_report, json_report).
// The worker's events and the main thread's ticks take turns, and the
// queued log lines go out before each, so lines and events keep their
// order; each write_ hook runs with the turn held.
class Report : public BatchEvents {
 public:
  // `stopped_by`: the exit status a stop request asked for, 0 while none did.
  Report(LogQueue& log, const std::atomic<int>& stopped_by) : log_(log), stopped_by_(stopped_by) {}

  void refused(const std::string& reason);
  void line(const std::string& text);
  void batch_started(const Payload& payload);
  void task_started(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) final;
  void task_ended(std::size_t index, const SliceTask& task, const JobEnd& end) final;
  // The queued log lines, and how far the batch has come.
  void tick(const ProgressView& view);
  void batch_ended(const BatchEnd& end) final;
  // The program's exit status, once the batch has ended.
  int exit_status() const { return exit_status_; }

 protected:
  // A queued log line, as it goes to standard output.
  virtual void add_log_line(std::string& out, std::string_view line) = 0;
  virtual void write_refused(const std::string& reason) = 0;
  virtual void write_batch_start(const Payload& /*payload*/) {}
  virtual void write_task_start(std::size_t /*index*/, const SliceTask& /*task*/,
                                const std::vector<std::string>& /*command*/) {}
  virtual void write_task_end(std::size_t /*index*/, const SliceTask& /*task*/, const JobEnd& /*end*/) {}
  // While the batch runs.
  virtual void write_progress(const ProgressView& view) = 0;
  virtual void write_batch_end(const BatchEnd& /*end*/, int /*status*/) {}
  // Before anything goes to standard output.
  virtual void clear_line() {}

  // To standard output.
  void write(const std::string& text);

 private:
  void drain();

  std::mutex mutex_;
  LogQueue& log_;
  const std::atomic<int>& stopped_by_;
  bool ended_ = false;
  int exit_status_ = 1;
};

// The window's log lines, and on a terminal a one-line progress bar on
// standard error; or one JSON event per line.
std::shared_ptr<Report> make_report(bool json, bool progress_bar, LogQueue& log, const std::atomic<int>& stopped_by);

}  // namespace quillmar::cli
