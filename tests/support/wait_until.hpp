#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

// Looks at `done` every millisecond until it holds or `timeout` has passed;
// a failure names what was awaited.
template <typename Done>
::testing::AssertionResult wait_until(Done done, std::chrono::milliseconds timeout, std::string_view what) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionSuccess();
}
