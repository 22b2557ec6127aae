#pragma once

#include <string>

#include "batch/batch_events.hpp"

// Keeps the end record a batch hands over, and how often one came.
struct RecordedEnd final : quillmar::BatchEvents {
  int calls = 0;
  bool ok = false;
  std::string summary;
  quillmar::BatchEnd end;

  void batch_ended(const quillmar::BatchEnd& ended) override {
    ++calls;
    ok = ended.outcome == quillmar::BatchEnd::Outcome::done;
    summary = ended.summary;
    end = ended;
  }
};
