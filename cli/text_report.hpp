#pragma once

#include <string>

#include "cli/report.hpp"

namespace quillmar::cli {

// The window's log lines on standard output and, on a terminal, a one-line
// bar with the window's progress text on standard error.
class TextReport final : public Report {
 public:
  TextReport(bool progress_bar, LogQueue& log, const std::atomic<int>& stopped_by)
      : Report(log, stopped_by), bar_(progress_bar) {}

 private:
  void add_log_line(std::string& out, std::string_view line) override;
  void write_refused(const std::string& reason) override;
  void write_progress(const ProgressView& view) override;
  void clear_line() override;

  const bool bar_;
  std::string bar_shown_;
};

}  // namespace quillmar::cli
