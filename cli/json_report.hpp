#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "cli/report.hpp"

namespace quillmar::cli {

// One JSON event per line on standard output: batch_start, task_start,
// progress, task_end, batch_end, log for every other line, or refused.
class JsonReport final : public Report {
 public:
  using Report::Report;

 private:
  void add_log_line(std::string& out, std::string_view line) override;
  void write_refused(const std::string& reason) override;
  void write_batch_start(const Payload& payload) override;
  void write_task_start(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) override;
  void write_task_end(std::size_t index, const SliceTask& task, const JobEnd& end) override;
  void write_progress(const ProgressView& view) override;
  void write_batch_end(const BatchEnd& end, int status) override;

  std::size_t total_ = 0;
  // The running file, whether it is preparing, and its whole percent, as
  // last told: a new progress event when one of them changes.
  std::tuple<int, bool, int> progress_told_{-1, false, -2};
};

}  // namespace quillmar::cli
