#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "batch/batch_events.hpp"
#include "batch/payload.hpp"
#include "batch/shared_state.hpp"
#include "ffmpeg/probe.hpp"

namespace quillmar {

// The tools a batch looks up; tests replace them.
struct BatchTools {
  std::function<std::filesystem::path(const std::filesystem::path&)> find_ffprobe;
  // The video probe; Stop's flag ends it.
  std::function<VideoFacts(const std::filesystem::path&, const std::filesystem::path&, const std::atomic<bool>&)> probe;

  static BatchTools real();
};

// The worker's body: runs every task, queues the summary and ends with
// events.batch_ended().
void run_batch(SharedState& state, const Payload& payload, BatchEvents& events,
               const BatchTools& tools = BatchTools::real());

}  // namespace quillmar
