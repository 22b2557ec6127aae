#include "batch/batch_progress.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar {

namespace {

using Clock = std::chrono::steady_clock;

std::string percent(double fraction) {
  // Rounded down: nothing reads 100 % before it is done.
  return std::to_string(static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100))) + "%";
}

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

void BatchProgress::begin(int files) {
  std::lock_guard lock(mutex_);
  view_ = ProgressView{};
  view_.phase = ProgressView::Phase::running;
  view_.files = files;
  view_.file_fraction = 0.0;
  started_ = Clock::now();
}

void BatchProgress::begin_file(int file) {
  std::lock_guard lock(mutex_);
  view_.file = file;
  view_.file_fraction = 0.0;
  set_batch_fraction();
}

void BatchProgress::update_file(std::optional<double> fraction) {
  std::lock_guard lock(mutex_);
  view_.file_fraction = fraction ? std::optional(std::max(*fraction, view_.file_fraction.value_or(0.0))) : fraction;
  set_batch_fraction();
}

void BatchProgress::end_file(bool ok, const std::string& name) {
  std::lock_guard lock(mutex_);
  if (view_.succeeded + view_.failed >= view_.file) return;  // no file running
  ++(ok ? view_.succeeded : view_.failed);
  if (!ok && !name.empty()) view_.failed_names.push_back(name);
  view_.file_fraction = 1.0;
  set_batch_fraction();
}

void BatchProgress::stop_file(std::string reach) {
  std::lock_guard lock(mutex_);
  view_.stopped_reach = std::move(reach);
}

void BatchProgress::end(bool stopped) {
  std::lock_guard lock(mutex_);
  view_.phase = stopped ? ProgressView::Phase::stopped : ProgressView::Phase::finished;
  if (!stopped) view_.batch_fraction = 1.0;
  ended_ = Clock::now();
}

void BatchProgress::set_batch_fraction() {
  if (view_.files <= 0) return;
  const int ended = view_.succeeded + view_.failed;
  const double running = ended < view_.file ? view_.file_fraction.value_or(0.0) : 0.0;
  view_.batch_fraction = std::max(view_.batch_fraction, std::min(1.0, (ended + running) / view_.files));
}

ProgressView BatchProgress::view() const {
  std::lock_guard lock(mutex_);
  ProgressView view = view_;
  if (view.phase != ProgressView::Phase::idle)
    view.elapsed = (view.phase == ProgressView::Phase::running ? Clock::now() : ended_) - started_;
  return view;
}

std::optional<double> seconds_left(double elapsed_seconds, double fraction) {
  // Too early, the rate says little; done, there is nothing left.
  if (elapsed_seconds < 2 || fraction < 0.01 || fraction >= 1) return std::nullopt;
  return elapsed_seconds * (1 - fraction) / fraction;
}

std::string progress_text(const ProgressView& view) {
  using Phase = ProgressView::Phase;
  switch (view.phase) {
    case Phase::idle:
      return "";
    case Phase::finished:
      if (view.failed == 0) return "全部完成：" + count(view.succeeded, view.files) + " 个文件";
      return "已结束：成功 " + count(view.succeeded, view.files) + " 个文件，失败 " + std::to_string(view.failed) +
             " 个" + failed_list(view.failed_names);
    case Phase::stopped:
      if (view.stopped_reach.empty()) return "已停止：已完成 " + count(view.succeeded, view.files) + " 个文件";
      return "已停止：已完成 " + count(view.succeeded, view.files) + " 个文件；第 " + std::to_string(view.file) +
             " 个文件只切到 " + view.stopped_reach + "，切片不完整";
    case Phase::running:
      break;
  }
  std::string text = "第 " + count(std::max(view.file, 1), view.files) + " 个文件：";
  text += view.file_fraction ? percent(*view.file_fraction) : "时长未知";
  text += "，全部 " + percent(view.batch_fraction);
  const double elapsed = std::chrono::duration<double>(view.elapsed).count();
  if (const auto left = seconds_left(elapsed, view.batch_fraction)) text += "，剩余约 " + duration_words(*left);
  return text;
}

}  // namespace quillmar
