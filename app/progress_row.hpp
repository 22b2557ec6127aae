#pragma once

#include <QString>
#include <QWidget>

#include "app/taskbar.hpp"
#include "batch/batch_progress.hpp"

class QLabel;
class QProgressBar;

// The batch's progress above the log: a bar and one line of text, hidden
// until the first Start and again after a new selection; the window's
// task-bar button follows it. The text names the running file, elided in the
// middle when long; its accessible name is the whole text.
class ProgressRow : public QWidget {
 public:
  ProgressRow(QWidget& window, std::unique_ptr<Taskbar> taskbar);

  // Shows the view; only what changed is redrawn or handed on.
  void show_view(const quillmar::ProgressView& view);
  // The batch ended while the window was not active.
  void ask_attention();

 private:
  QWidget& window_;
  std::unique_ptr<Taskbar> taskbar_;
  QProgressBar* bar_;
  QLabel* text_;
  quillmar::ProgressView last_;
  Taskbar::State taskbar_state_ = Taskbar::State::none;
  int taskbar_value_ = -1;
};
