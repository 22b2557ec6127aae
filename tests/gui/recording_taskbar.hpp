#pragma once

#include <vector>

#include "app/taskbar.hpp"

// Keeps every state the window hands to its task-bar button.
class RecordingTaskbar final : public Taskbar {
 public:
  struct Call {
    State state;
    int permille;
  };
  std::vector<Call>& calls;

  explicit RecordingTaskbar(std::vector<Call>& into) : calls(into) {}
  void show(QWidget&, State state, int permille) override { calls.push_back({state, permille}); }
};
