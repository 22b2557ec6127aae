#pragma once

#include <vector>

#include "app/taskbar.hpp"

// Keeps every state the window hands to its task-bar button, and counts
// its requests for attention.
class RecordingTaskbar final : public Taskbar {
 public:
  struct Call {
    State state;
    int permille;
  };
  std::vector<Call>& calls;
  int& attention_asks;

  RecordingTaskbar(std::vector<Call>& into, int& asks) : calls(into), attention_asks(asks) {}
  void show(QWidget&, State state, int permille) override { calls.push_back({state, permille}); }
  void ask_attention(QWidget&) override { ++attention_asks; }
};
