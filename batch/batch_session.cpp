#include "batch/batch_session.hpp"

#include <utility>

#include "batch/texts.hpp"

namespace quillmar {

BatchSession::BatchSession(BatchTools tools, std::chrono::milliseconds stop_grace)
    : tools_(std::move(tools)), stop_grace_(stop_grace) {
  state_.children.on_added([this] { wake_reaper(); });
}

BatchSession::~BatchSession() {
  end();
  {
    const std::lock_guard lock(reaper_mutex_);
    closing_ = true;
    ++reaper_events_;
  }
  reaper_wake_.notify_all();
  if (reaper_.joinable()) reaper_.join();
}

void BatchSession::end() {
  state_.log_queue.abandon();
  if (!worker_.joinable()) return;
  state_.stop_flag = true;
  {
    const std::lock_guard lock(reaper_mutex_);
    deadline_.reset();
    kill_all_ = true;
    ++reaper_events_;
  }
  reaper_wake_.notify_all();
  wait_for(std::chrono::milliseconds::max());
  worker_.join();
}

void BatchSession::start(Payload payload, BatchEvents& events) {
  if (worker_.joinable()) worker_.join();
  // Started with the first batch, so that it is one of the threads a
  // front end set up for before (the command line's signal mask).
  if (!reaper_.joinable()) reaper_ = std::thread([this] { reap(); });
  {
    const std::lock_guard lock(reaper_mutex_);
    deadline_.reset();
    kill_all_ = false;
  }
  state_.stop_flag = false;
  state_.log_queue.put_all(texts::batch_banner(payload));
  // The last batch's end state goes at once, not at the worker's first step.
  state_.progress.begin(payload.tasks);
  {
    std::lock_guard lock(mutex_);
    finished_ = false;
  }
  worker_ = std::thread([this, &events, payload = std::move(payload)] {
    run_batch(state_, payload, events, tools_);
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    finished_changed_.notify_all();
  });
}

void BatchSession::request_stop(bool again) {
  state_.stop_flag = true;
  const auto running = state_.children.running();
  if (again) {
    if (!running.empty()) state_.log_queue.put(texts::stopping_now());
    for (const auto& child : running) child->kill();
    const std::lock_guard lock(reaper_mutex_);
    kill_all_ = true;
    ++reaper_events_;
  } else {
    if (!running.empty()) {
      state_.log_queue.put(texts::stopping_ffmpeg());
      for (const auto& child : running) child->terminate();
    }
    // A stop request may come from another thread (a signal's); the first
    // sets the deadline.
    const std::lock_guard lock(reaper_mutex_);
    if (deadline_) return;
    deadline_ = std::chrono::steady_clock::now() + stop_grace_;
    ++reaper_events_;
  }
  reaper_wake_.notify_all();
}

bool BatchSession::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const auto finished = [this] { return finished_; };
  if (timeout == std::chrono::milliseconds::max()) {
    finished_changed_.wait(lock, finished);
    return true;
  }
  return finished_changed_.wait_for(lock, timeout, finished);
}

void BatchSession::wake_reaper() {
  {
    const std::lock_guard lock(reaper_mutex_);
    ++reaper_events_;
  }
  reaper_wake_.notify_all();
}

void BatchSession::reap() {
  std::unique_lock lock(reaper_mutex_);
  while (!closing_) {
    const std::uint64_t seen = reaper_events_;
    const bool due = deadline_ && std::chrono::steady_clock::now() >= *deadline_;
    if (due) deadline_.reset();
    if (due || kill_all_) {
      // The children are looked up now: one a worker started just as the
      // flag went up is covered too.
      lock.unlock();
      const auto still = state_.children.running();
      if (due && !still.empty()) state_.log_queue.put(texts::stop_forced(stop_grace_));
      for (const auto& child : still) child->kill();
      lock.lock();
    }
    const auto changed = [&] { return reaper_events_ != seen; };
    if (deadline_)
      reaper_wake_.wait_until(lock, *deadline_, changed);
    else
      reaper_wake_.wait(lock, changed);
  }
}

}  // namespace quillmar
