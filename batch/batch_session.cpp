#include "batch/batch_session.hpp"

#include <condition_variable>
#include <stop_token>
#include <utility>

#include "batch/texts.hpp"

namespace quillmar {

BatchSession::BatchSession(BatchTools tools) : tools_(std::move(tools)) {}

BatchSession::~BatchSession() { end(); }

void BatchSession::end() {
  cancel_grace();
  if (!worker_.joinable()) return;
  end_now();
  // A child started just as the flag went up is asked politely by the
  // worker; it is ended here too, until the worker is gone.
  while (!wait_for(std::chrono::milliseconds(100))) end_now();
  worker_.join();
}

void BatchSession::start(Payload payload, BatchEvents& events) {
  cancel_grace();
  if (worker_.joinable()) worker_.join();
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
    end_now();
    return;
  }
  if (!running.empty()) {
    state_.log_queue.put(texts::stopping_ffmpeg());
    for (const auto& child : running) child->terminate();
  }
  // A stop request may come from another thread (a signal's) while the
  // session starts or ends a batch.
  const std::lock_guard guard(grace_mutex_);
  if (grace_.joinable()) return;
  // The children are looked up when the grace ends: one a worker started
  // just as the flag went up is covered too.
  grace_ = std::jthread([this](const std::stop_token& cancelled) {
    std::mutex waiting;
    std::unique_lock lock(waiting);
    std::condition_variable_any().wait_for(lock, cancelled, STOP_GRACE, [] { return false; });
    if (cancelled.stop_requested()) return;
    const auto still = state_.children.running();
    if (still.empty()) return;
    state_.log_queue.put(texts::stop_forced(static_cast<int>(STOP_GRACE.count())));
    for (const auto& child : still) child->kill();
  });
}

bool BatchSession::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return finished_changed_.wait_for(lock, timeout, [this] { return finished_; });
}

void BatchSession::cancel_grace() {
  std::jthread ending;
  {
    const std::lock_guard lock(grace_mutex_);
    ending = std::move(grace_);
  }
  // Leaving the scope cancels it and waits for it.
}

void BatchSession::end_now() {
  state_.stop_flag = true;
  for (const auto& child : state_.children.running()) child->kill();
}

}  // namespace quillmar
