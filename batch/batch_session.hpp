#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "batch/batch_events.hpp"
#include "batch/batch_runner.hpp"
#include "batch/payload.hpp"
#include "batch/shared_state.hpp"

namespace quillmar {

// How long a running ffmpeg may take to end after the polite request.
inline constexpr std::chrono::milliseconds STOP_GRACE{3000};

// One batch at a time on a worker thread the session owns: the window and
// the command line start, stop and wait for a batch through it, and read
// its progress and its log. A session that goes away ends its batch, the
// running ffmpeg at once, and waits for the worker: no thread of a batch
// outlives its session.
class BatchSession {
 public:
  explicit BatchSession(BatchTools tools = BatchTools::real(), std::chrono::milliseconds stop_grace = STOP_GRACE);
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  // Logs the settings' banner and runs `payload` on the worker, which tells
  // `events` of it; they must outlive the batch. The previous batch must
  // have ended.
  void start(Payload payload, BatchEvents& events);

  // Stop: the batch leaves its loop and the running ffmpeg's tree is asked
  // to end, then ended for good after the grace if it has not. `again` (a
  // second request) ends it, and any the batch still starts, at once.
  void request_stop(bool again = false);

  // Waits up to `timeout` for the worker to finish; true once it has.
  bool wait_for(std::chrono::milliseconds timeout);

  // Ends the batch, its ffmpeg at once, and waits for the worker; the log's
  // reader has gone, so the worker no longer waits for it.
  void end();

  // How far the batch has come.
  ProgressView progress() const { return state_.progress.view(); }
  // An ended batch's progress goes (a new selection); a running one stays.
  void clear_ended() { state_.progress.clear_ended(); }
  // The batch's log, for the front end that shows it.
  LogQueue& log() { return state_.log_queue; }
  // The ffmpeg children running now.
  std::vector<std::shared_ptr<MergedChild>> running_children() { return state_.children.running(); }

 private:
  void reap();
  void wake_reaper();

  SharedState state_;
  BatchTools tools_;
  const std::chrono::milliseconds stop_grace_;
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = true;
  std::thread worker_;

  // One reaper serves every kill Stop leaves pending: the polite request's
  // deadline, and "at once" for a second request or the end, which also
  // covers a child the worker starts just as the flag goes up.
  std::mutex reaper_mutex_;
  std::condition_variable reaper_wake_;
  std::uint64_t reaper_events_ = 0;  // each change the reaper must look at
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool kill_all_ = false;
  bool closing_ = false;
  std::thread reaper_;
};

}  // namespace quillmar
