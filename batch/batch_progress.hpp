#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "planning/slice_task.hpp"

namespace quillmar {

// How far a batch has come, as the window shows it.
struct ProgressView {
  enum class Phase { idle, running, finished, stopped };
  Phase phase = Phase::idle;
  int file = 0;  // the running file, from 1
  int files = 0;
  std::string file_name;   // the running file's name, as the log writes it
  bool preparing = false;  // the running file has had no progress from ffmpeg yet
  int succeeded = 0;
  int failed = 0;
  std::optional<double> file_fraction;  // none while the duration is unknown
  double batch_fraction = 0;            // the files' weighed share done (batch_share)
  std::chrono::steady_clock::duration elapsed{};
  std::vector<std::string> failed_names;
  std::string stopped_reach;  // how far the stopped file came, when it ran
  std::string warnings;       // the closing line on the log's warnings, if any

  bool operator==(const ProgressView&) const = default;
};

// What a file of the batch weighs: its size, and its duration once ffmpeg
// has told it.
struct FileWeight {
  std::uint64_t bytes = 0;  // 0 when unknown
  std::optional<double> seconds;
};

// The batch's share done when each file is `done` (0 to 1) of the way.
// Each file weighs its duration where known, else its size times the
// seconds per byte of the files whose duration is known (its size alone
// while none is); an unknown size counts as the average known one.
double batch_share(const std::vector<FileWeight>& files, const std::vector<double>& done);

// Written by the workers (one file or several running at once), read by
// the window at its pump tick. The view shows the lowest running file.
class BatchProgress {
 public:
  // The batch's files by name, all weighing the same until weigh_by_size.
  void begin(const std::vector<SliceTask>& tasks);
  // Reads the inputs' sizes (the worker does, not the window's thread).
  void weigh_by_size(const std::vector<SliceTask>& tasks);
  void begin_file(int file);
  // ffmpeg's progress on a running file, and its input's duration once
  // known.
  void update_file(int file, std::optional<double> fraction, std::optional<double> duration = std::nullopt);
  // A running file's end; nothing when it is not running. A failed file's
  // name is kept for the closing text.
  void end_file(int file, bool ok, const std::string& name = {});
  // Every running file ends as failed (the batch could not go on).
  void fail_running();
  // Stop ended a file this far ("124.5 / 7200 秒").
  void stop_file(int file, std::string reach);
  // What the log warned of, said at the end.
  void set_warnings(std::string line);
  void end(bool stopped);
  // An ended batch's progress goes (a new selection); a running one stays.
  void clear_ended();
  ProgressView view() const;

 private:
  enum class FileState { waiting, preparing, running, ended };
  struct File {
    FileState state = FileState::waiting;
    std::optional<double> fraction = 0.0;  // none while the duration is unknown
  };
  // With the lock held: the shown file and the batch's share.
  void show();
  void end_one(std::size_t index, bool ok, const std::string& name);

  mutable std::mutex mutex_;
  ProgressView view_;
  std::vector<std::string> names_;
  std::vector<FileWeight> weights_;
  std::vector<File> files_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point ended_{};
};

// The time left, from the time taken so far and the share done; none until
// there is enough to go on.
std::optional<double> seconds_left(double elapsed_seconds, double fraction);

// The status line beside the bar.
std::string progress_text(const ProgressView& view);

}  // namespace quillmar
