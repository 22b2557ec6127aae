#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "batch/batch_events.hpp"
#include "batch/batch_runner.hpp"
#include "batch/payload.hpp"
#include "batch/shared_state.hpp"

namespace quillmar {

// How long a running ffmpeg may take to end after the polite request.
inline constexpr std::chrono::seconds STOP_GRACE{3};

// One batch at a time on a worker thread the session owns: the window and
// the command line start, stop and wait for a batch through it. A session
// that goes away ends its batch, the running ffmpeg at once, and waits for
// the worker: no thread of a batch outlives its session.
class BatchSession {
 public:
  explicit BatchSession(BatchTools tools = BatchTools::real());
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  SharedState& state() { return state_; }

  // Logs the settings' banner and runs `payload` on the worker, which tells
  // `events` of it; they must outlive the batch. The previous batch must
  // have ended.
  void start(Payload payload, BatchEvents& events);

  // Stop: the batch leaves its loop and the running ffmpeg's tree is asked
  // to end, then ended for good after STOP_GRACE if it has not. `again` (a
  // second request) ends it at once.
  void request_stop(bool again = false);

  // Waits up to `timeout` for the worker to finish; true once it has.
  bool wait_for(std::chrono::milliseconds timeout);

  // Ends the batch, its ffmpeg at once, and waits for the worker.
  void end();

 private:
  void end_now();
  void cancel_grace();

  SharedState state_;
  BatchTools tools_;
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = true;
  std::thread worker_;
  std::mutex grace_mutex_;
  std::jthread grace_;  // guarded by grace_mutex_
};

}  // namespace quillmar
