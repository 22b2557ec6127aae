/*
 * Keeps a batch's progress under one mutex and turns it into the status line. Workers report what
 * happens to each file; show() derives from that the file to name and the weighed share. view()
 * hands out a copy, so progress_text and seconds_left work on it without the lock. begin sizes the
 * per-file lists; until then begin_file, update_file and end_file find no slot and do nothing.
 */
#include "batch/batch_progress.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/path_text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace {

using Clock = std::chrono::steady_clock;

std::string percent(double fraction) {
  // Rounded down: nothing reads 100 % before it is done.
  return std::to_string(static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100))) + "%";
}

// Rounds up to whole seconds, so a remainder above zero does not read as 0 秒. From an hour on the
// seconds are dropped: 3661.2 becomes 3662 and reads 1 小时 1 分.
std::string duration_words(double seconds) {
  const long total = static_cast<long>(std::ceil(seconds));
  const long hours = total / 3600, minutes = total % 3600 / 60, rest = total % 60;
  if (hours > 0) return std::to_string(hours) + " 小时 " + std::to_string(minutes) + " 分";
  if (minutes > 0) return std::to_string(minutes) + " 分 " + std::to_string(rest) + " 秒";
  return std::to_string(rest) + " 秒";
}

std::string count(int done, int of) { return std::to_string(done) + "/" + std::to_string(of); }

// The failed files by name, up to three; more are only counted.
std::string failed_list(const std::vector<std::string>& names) {
  if (names.empty() || names.size() > 3) return "";
  std::string text = "：";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? "、" : "") + names[i];
  return text;
}

}  // namespace

// Example: A has 100 bytes and 50 s, B has 300 bytes, C has neither known. The average size is 200
// bytes and the rate 0.5 s per byte, so they weigh 50, 150 and 100. With A done and B half done
// the share is 125 / 300, about 0.42.
double batch_share(const std::vector<FileWeight>& files, const std::vector<double>& done) {
  if (files.empty()) return 0;
  double known_bytes = 0, sized = 0;
  for (const FileWeight& f : files) {
    known_bytes += static_cast<double>(f.bytes);
    sized += f.bytes > 0;
  }
  // With no size known each file counts as 1 byte, so weights stay above zero and the division at
  // the end is sound.
  const double average = sized > 0 ? known_bytes / sized : 1;
  const auto bytes = [&](const FileWeight& f) { return f.bytes > 0 ? static_cast<double>(f.bytes) : average; };
  double timed_seconds = 0, timed_bytes = 0;
  for (const FileWeight& f : files)
    if (f.seconds && *f.seconds > 0) {
      timed_seconds += *f.seconds;
      timed_bytes += bytes(f);
    }
  const double seconds_per_byte = timed_bytes > 0 ? timed_seconds / timed_bytes : 1;
  const auto weight = [&](const FileWeight& f) {
    return f.seconds && *f.seconds > 0 ? *f.seconds : bytes(f) * seconds_per_byte;
  };
  double total = 0, reached = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const double w = weight(files[i]);
    total += w;
    if (i < done.size()) reached += w * std::clamp(done[i], 0.0, 1.0);
  }
  return std::min(1.0, reached / total);
}

void BatchProgress::begin(const std::vector<SliceTask>& tasks) {
  std::vector<std::string> names;
  names.reserve(tasks.size());
  // The names are built before the lock is taken, so a reader in view() does not wait for it.
  for (const SliceTask& task : tasks) names.push_back(valid_utf8(file_name_bytes(task.input_path)));
  std::lock_guard lock(mutex_);
  view_ = ProgressView{};
  view_.phase = ProgressView::Phase::running;
  view_.files = static_cast<int>(tasks.size());
  view_.file_fraction = 0.0;
  view_.preparing = true;
  if (!names.empty()) view_.file_name = names.front();
  names_ = std::move(names);
  weights_.assign(tasks.size(), FileWeight{});
  files_.assign(tasks.size(), File{});
  started_ = Clock::now();
}

void BatchProgress::weigh_by_size(const std::vector<SliceTask>& tasks) {
  std::vector<std::uint64_t> sizes;
  sizes.reserve(tasks.size());
  for (const SliceTask& task : tasks) {
    // The error_code overload keeps a vanished input from throwing; its size becomes 0, which
    // batch_share takes as unknown. The file system is asked before locking, so a slow disk does
    // not hold up view().
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(task.input_path, error);
    sizes.push_back(error ? 0 : static_cast<std::uint64_t>(bytes));
  }
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < sizes.size() && i < weights_.size(); ++i) weights_[i].bytes = sizes[i];
  show();
}

void BatchProgress::begin_file(int file) {
  std::lock_guard lock(mutex_);
  // File numbers start at 1. A 0 wraps to the largest index and is caught by the range check
  // below.
  const auto index = static_cast<std::size_t>(file - 1);
  if (index >= files_.size()) return;
  files_[index] = {FileState::preparing, 0.0};
  show();
}

void BatchProgress::update_file(int file, std::optional<double> fraction, std::optional<double> duration) {
  std::lock_guard lock(mutex_);
  const auto index = static_cast<std::size_t>(file - 1);
  // A late report must not bring an ended file back to running, or it could be counted twice.
  if (index >= files_.size() || files_[index].state == FileState::ended) return;
  File& f = files_[index];
  f.state = FileState::running;
  // A known fraction does not fall below the previous one; an empty one makes the progress unknown
  // again.
  f.fraction = fraction ? std::optional(std::max(*fraction, f.fraction.value_or(0.0))) : fraction;
  if (duration) weights_[index].seconds = duration;
  show();
}

// Needs the lock held and index in range. Both end_file and fail_running count through here, so a
// file is tallied once whichever comes first.
void BatchProgress::end_one(std::size_t index, bool ok, const std::string& name) {
  File& f = files_[index];
  // Files still waiting are skipped, so fail_running does not count those that never began.
  if (f.state == FileState::waiting || f.state == FileState::ended) return;
  f = {FileState::ended, 1.0};
  ++(ok ? view_.succeeded : view_.failed);
  if (!ok && !name.empty()) view_.failed_names.push_back(name);
}

void BatchProgress::end_file(int file, bool ok, const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto index = static_cast<std::size_t>(file - 1);
  if (index >= files_.size()) return;
  end_one(index, ok, name);
  show();
}

void BatchProgress::fail_running() {
  std::lock_guard lock(mutex_);
  // The empty name means these files are counted as failed but not listed.
  for (std::size_t i = 0; i < files_.size(); ++i) end_one(i, false, {});
  show();
}

void BatchProgress::stop_file(int file, std::string reach) {
  std::lock_guard lock(mutex_);
  view_.file = file;
  // A non-empty reach also stops show() from choosing another file, so reports from jobs still
  // running do not replace the number set here.
  view_.stopped_reach = std::move(reach);
}

void BatchProgress::set_warnings(std::string line) {
  std::lock_guard lock(mutex_);
  view_.warnings = std::move(line);
}

void BatchProgress::end(bool stopped) {
  std::lock_guard lock(mutex_);
  view_.phase = stopped ? ProgressView::Phase::stopped : ProgressView::Phase::finished;
  // A stopped batch keeps the share it reached; any other end fills the bar, even when files
  // failed.
  if (!stopped) view_.batch_fraction = 1.0;
  // From now on view() measures elapsed time up to this moment, so it no longer grows.
  ended_ = Clock::now();
}

void BatchProgress::clear_ended() {
  std::lock_guard lock(mutex_);
  if (view_.phase == ProgressView::Phase::finished || view_.phase == ProgressView::Phase::stopped) {
    view_ = ProgressView{};
    names_.clear();
    weights_.clear();
    files_.clear();
  }
}

void BatchProgress::show() {
  if (files_.empty()) return;
  // The lowest running file, else the last one begun.
  std::size_t shown = files_.size();
  // With states ended, running, running this picks the second file; with ended, ended, waiting it
  // also picks the second, the last one ended.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const FileState state = files_[i].state;
    if (state == FileState::preparing || state == FileState::running) {
      shown = i;
      break;
    }
    if (state == FileState::ended) shown = i;
  }
  // A stopped file stays the one named.
  if (shown < files_.size() && view_.stopped_reach.empty()) {
    view_.file = static_cast<int>(shown) + 1;
    view_.file_name = names_[shown];
    view_.file_fraction = files_[shown].fraction;
    view_.preparing = files_[shown].state == FileState::preparing;
  }
  std::vector<double> done;
  done.reserve(files_.size());
  // A running file of unknown duration adds nothing until it ends, when its fraction becomes 1.
  for (const File& f : files_) done.push_back(f.state == FileState::waiting ? 0.0 : f.fraction.value_or(0.0));
  // The share may drop when a duration arrives, so the larger value is kept. Two files of equal
  // size, the first done in 10 s, give 0.5; if the second then reports 30 s, the new share is 10 /
  // 40 = 0.25 and the bar stays at 0.5.
  view_.batch_fraction = std::max(view_.batch_fraction, batch_share(weights_, done));
}

ProgressView BatchProgress::view() const {
  std::lock_guard lock(mutex_);
  ProgressView view = view_;
  if (view.phase != ProgressView::Phase::idle)
    view.elapsed = (view.phase == ProgressView::Phase::running ? Clock::now() : ended_) - started_;
  return view;
}

// Assumes the rest goes at the average rate so far: 30 s for a quarter leaves 30 * 0.75 / 0.25 =
// 90 s. The lower bound on fraction also rules out dividing by zero.
std::optional<double> seconds_left(double elapsed_seconds, double fraction) {
  // Too early, the rate says little; done, there is nothing left.
  if (elapsed_seconds < 2 || fraction < 0.01 || fraction >= 1) return std::nullopt;
  return elapsed_seconds * (1 - fraction) / fraction;
}

std::string progress_text(const ProgressView& view) {
  using Phase = ProgressView::Phase;
  const std::string warnings = view.warnings.empty() ? "" : "；" + view.warnings;
  switch (view.phase) {
    case Phase::idle:
      return "";
    case Phase::finished:
      if (view.failed == 0) return "全部完成：" + count(view.succeeded, view.files) + " 个文件" + warnings;
      return "已结束：成功 " + count(view.succeeded, view.files) + " 个文件，失败 " + std::to_string(view.failed) +
             " 个" + failed_list(view.failed_names) + warnings;
    case Phase::stopped:
      if (view.stopped_reach.empty())
        return "已停止：已完成 " + count(view.succeeded, view.files) + " 个文件" + warnings;
      return "已停止：已完成 " + count(view.succeeded, view.files) + " 个文件；第 " + std::to_string(view.file) +
             " 个文件只切到 " + view.stopped_reach + "，切片不完整" + warnings;
    case Phase::running:
      break;
  }
  // Until a file has begun, view.file is 0; it reads as 1, which matches the first name that begin
  // put in the view.
  std::string text = "第 " + count(std::max(view.file, 1), view.files) + " 个文件";
  if (!view.file_name.empty()) text.append(" ").append(view.file_name);
  text += "：";
  text += view.preparing ? "正在准备…" : view.file_fraction ? percent(*view.file_fraction) : "时长未知";
  text += "，全部 " + percent(view.batch_fraction);
  const double elapsed = std::chrono::duration<double>(view.elapsed).count();
  // The estimate covers the whole batch, not the file named, and is left out while seconds_left
  // has none.
  if (const auto left = seconds_left(elapsed, view.batch_fraction)) text += "，剩余约 " + duration_words(*left);
  return text;
}

}  // namespace quillmar
