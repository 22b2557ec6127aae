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
#include "ffmpeg/source_facts.hpp"

namespace quillmar {

// The tools a batch looks up; tests replace them.
struct BatchTools {
  std::function<std::filesystem::path(const std::filesystem::path&)> find_ffprobe;
  // The video probe; Stop's flag ends it.
  std::function<VideoFacts(const std::filesystem::path&, const std::filesystem::path&, const std::atomic<bool>&)> probe;
  // What the source's container states of its streams, for the ledger; a
  // front end's tests may leave it out, and the job is then judged by
  // ffmpeg's stated duration.
  std::function<SourceFacts(const std::filesystem::path&, const std::filesystem::path&, const std::atomic<bool>&)>
      probe_source;

  static BatchTools real();
};

// The worker's body: runs every task, queues the summary and ends with
// events.batch_ended(). The progress has begun with the payload's tasks.
void run_batch(SharedState& state, const Payload& payload, BatchEvents& events,
               const BatchTools& tools = BatchTools::real());

}  // namespace quillmar
