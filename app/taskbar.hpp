#pragma once

#include <memory>

class QWidget;

// The window's button on the desktop's task bar or dock, where the desktop
// shows progress there: Windows' task bar (taskbar_win.cpp), the launcher
// entries of Linux desktops (taskbar_unity.cpp); elsewhere nothing
// (taskbar_none.cpp).
class Taskbar {
 public:
  enum class State { none, normal, busy, error };

  virtual ~Taskbar() = default;
  // The window's button shows the state and, for normal and error, how far
  // the batch has come in thousandths.
  virtual void show(QWidget& window, State state, int permille) = 0;
  // A batch ended while the window was not active: beyond the toolkit's own
  // alert, the button is marked until the window is next active.
  virtual void ask_attention(QWidget& window) = 0;
};

// The platform's task bar; one that does nothing where there is none, or
// where the system does not offer it.
std::unique_ptr<Taskbar> system_taskbar();
