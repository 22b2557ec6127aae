/*
 * Puts a batch's output in order: each event, refusal or tick takes the mutex, and all but the
 * batch start empty the log queue before the text or JSON subclass's write_ hook runs. drain and
 * write take no lock themselves, so they need the mutex already held. It is not recursive: a hook
 * that calls back into a locking method would deadlock.
 */
#include "cli/report.hpp"

#include "base/os/console.hpp"
#include "cli/json_report.hpp"
#include "cli/text_report.hpp"

namespace quillmar::cli {

int exit_status(const BatchEnd& end, int stopped_by) {
  // A stop request outranks the outcome: 130 with a batch that is done still gives 130.
  if (stopped_by != 0) return stopped_by;
  return end.outcome == BatchEnd::Outcome::done ? 0 : 1;
}

std::shared_ptr<Report> make_report(bool json, bool progress_bar, LogQueue& log, const std::atomic<int>& stopped_by) {
  if (json) return std::make_shared<JsonReport>(log, stopped_by);
  return std::make_shared<TextReport>(progress_bar, log, stopped_by);
}

void Report::write(const std::string& text) {
  clear_line();
  console::write_out(text);
}

void Report::drain() {
  LogQueue::Taken taken = log_.take();
  std::string out;
  taken.for_each([&](std::string_view line) { add_log_line(out, line); });
  if (!out.empty()) write(out);
}

void Report::refused(const std::string& reason) {
  std::lock_guard lock(mutex_);
  drain();
  write_refused(reason);
}

void Report::line(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Queued, not written directly, so that it follows the lines already waiting.
  log_.put(text);
  drain();
}

void Report::batch_started(const Payload& payload) {
  std::lock_guard lock(mutex_);
  write_batch_start(payload);
}

void Report::task_started(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) {
  std::lock_guard lock(mutex_);
  drain();
  write_task_start(index, task, command);
}

void Report::task_ended(std::size_t index, const SliceTask& task, const JobEnd& end) {
  std::lock_guard lock(mutex_);
  drain();
  write_task_end(index, task, end);
}

void Report::tick(const ProgressView& view) {
  std::lock_guard lock(mutex_);
  drain();
  // Log lines still go out after the end, but no progress follows the closing output.
  if (ended_ || view.phase != ProgressView::Phase::running) return;
  write_progress(view);
}

void Report::batch_ended(const BatchEnd& end) {
  std::lock_guard lock(mutex_);
  drain();
  // drain clears the line only when it had log text to write.
  clear_line();
  ended_ = true;
  exit_status_ = cli::exit_status(end, stopped_by_);
  write_batch_end(end, exit_status_);
}

}  // namespace quillmar::cli
