#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <chrono>
#include <cstddef>

#include "batch/log_queue.hpp"

// The log pane: editable text without wrapping that new lines always join at
// its very end, fed from the worker's queue in budgeted turns.
class LogView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogView(quillmar::LogQueue& queue, QWidget* parent = nullptr);

  // Appends one line, with a line break unless it ends with one, and shows
  // the end.
  void add_line(const QString& text);

  // Moves queued lines into the view, oldest first, until the queue is empty
  // or `budget` is spent; returns how many lines it showed.
  std::size_t drain(std::chrono::nanoseconds budget);

  // Lines already taken from the queue that a turn had no time left to show.
  bool has_backlog() const { return backlog_.count > 0; }

  // Four lines at least; it asks for no more, so that on a short screen it
  // gives way before the controls above it, and takes what room is left.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  // The whole of the line at `pos` (in the viewport) where the pane cuts it
  // off, else nothing: without wrapping or a scroll bar, a long warning is
  // read whole in its tooltip.
  QString cut_line_at(const QPoint& pos) const;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  quillmar::LogQueue& queue_;
  quillmar::LogQueue::Taken backlog_;
};
