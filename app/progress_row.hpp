#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "app/taskbar.hpp"
#include "batch/batch_progress.hpp"

class QProgressBar;

// One line of text that never widens its window: shown whole when it fits,
// else cut at the end with "…", its whole text then in the tooltip. text()
// is always the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  ElidedLabel();
  void set_whole_text(const QString& text);
  // The text as painted at the label's width now.
  QString shown() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void tell_whole();
};

// The batch's progress above the log: a bar and one line of text, hidden
// until the first Start and again after a new selection; the window's
// task-bar button follows it. The text names the running file, elided in the
// middle when long, and is cut at the end where the window is narrow; its
// accessible name is the whole text.
class ProgressRow : public QWidget {
  Q_OBJECT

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
  ElidedLabel* text_;
  quillmar::ProgressView last_;
  Taskbar::State taskbar_state_ = Taskbar::State::none;
  int taskbar_value_ = -1;
};
