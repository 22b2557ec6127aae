#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// How far a batch has come, as the window shows it.
struct ProgressView {
  enum class Phase { idle, running, finished, stopped };
  Phase phase = Phase::idle;
  int file = 0;  // the running file, from 1
  int files = 0;
  int succeeded = 0;
  int failed = 0;
  std::optional<double> file_fraction;  // none while the duration is unknown
  double batch_fraction = 0;            // (files ended + file_fraction) / files
  std::chrono::steady_clock::duration elapsed{};
  std::vector<std::string> failed_names;
  std::string stopped_reach;  // how far the stopped file came, when it ran

  bool operator==(const ProgressView&) const = default;
};

// Written by the worker, read by the window at its pump tick.
class BatchProgress {
 public:
  void begin(int files);
  void begin_file(int file);
  void update_file(std::optional<double> fraction);
  // The running file's end; nothing when none runs. A failed file's name is
  // kept for the closing text.
  void end_file(bool ok, const std::string& name = {});
  // Stop ended the running file this far ("124.5 / 7200 秒").
  void stop_file(std::string reach);
  void end(bool stopped);
  ProgressView view() const;

 private:
  void set_batch_fraction();  // with the lock held

  mutable std::mutex mutex_;
  ProgressView view_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point ended_{};
};

// The time left, from the time taken so far and the share done; none until
// there is enough to go on.
std::optional<double> seconds_left(double elapsed_seconds, double fraction);

// The status line beside the bar.
std::string progress_text(const ProgressView& view);

}  // namespace quillmar
