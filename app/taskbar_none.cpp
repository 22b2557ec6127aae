/*
 * Provides a task bar that does nothing, so callers need no special case.
 */
#include "app/taskbar.hpp"

namespace {

class NoTaskbar final : public Taskbar {
 public:
  void show(QWidget&, State, int) override {}
  void ask_attention(QWidget&) override {}
};

}  // namespace

std::unique_ptr<Taskbar> system_taskbar() { return std::make_unique<NoTaskbar>(); }
