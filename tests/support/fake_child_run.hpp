#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/os/process.hpp"

// Everything a child writes until it closes its output.
inline std::string read_all(quillmar::MergedChild& child) {
  std::string out;
  char buffer[4096];
  for (;;) {
    auto n = child.read(buffer, sizeof buffer);
    if (!n || n.value() == 0) return out;
    out.append(buffer, n.value());
  }
}

// Starts the fake child with these steps, as a slicing job would.
inline std::unique_ptr<quillmar::MergedChild> start_fake_child(std::vector<std::string> steps,
                                                               std::filesystem::path dir = {}) {
  steps.insert(steps.begin(), FAKE_CHILD);
  auto child = quillmar::start_merged({steps, std::move(dir)});
  EXPECT_TRUE(child.ok()) << (child.ok() ? "" : child.error());
  return child.ok() ? std::move(child.value()) : nullptr;
}
