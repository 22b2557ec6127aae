#pragma once

#include <memory>

class QWidget;

// The window's button on the desktop's task bar, where the desktop shows
// progress there (Windows); taskbar_win.cpp and taskbar_none.cpp.
class Taskbar {
 public:
  enum class State { none, normal, busy, error };

  virtual ~Taskbar() = default;
  // The window's button shows the state and, for normal and error, how far
  // the batch has come in thousandths.
  virtual void show(QWidget& window, State state, int permille) = 0;
};

// The platform's task bar; one that does nothing where there is none, or
// where the system does not offer it.
std::unique_ptr<Taskbar> system_taskbar();
