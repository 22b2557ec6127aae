/*
 * Takes a batch from the Start button to its closing message box. start() hands the validated
 * payload to the session with the window as listener; batch_ended() queues _complete() on the
 * window's thread, which resets the buttons and reports the outcome.
 */
#include <QMetaObject>
#include <QPushButton>
#include <utility>

#include "app/path_qt.hpp"
#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "app/texts.hpp"

void SimpleSlicerGUI::start() {
  auto payload = _validate();
  if (!payload) return;
  btn_start->setEnabled(false);
  btn_stop->setEnabled(true);
  session_.start(std::move(*payload), *this);
  progress_row->show_view(session_.progress());
  emit batch_started();
}

void SimpleSlicerGUI::stop() {
  session_.request_stop();
  btn_stop->setEnabled(false);
}

void SimpleSlicerGUI::batch_ended(const quillmar::BatchEnd& end) {
  // `end` is only a reference, so the queued lambda keeps its own flag and text.
  QMetaObject::invokeMethod(
      this,
      [this, ok = end.outcome == quillmar::BatchEnd::Outcome::done, text = utf8_to_qt(end.summary)] {
        _complete(ok, text);
      },
      Qt::QueuedConnection);
}

void SimpleSlicerGUI::_complete(bool ok, const QString& summary) {
  btn_start->setEnabled(true);
  btn_stop->setEnabled(false);
  progress_row->show_view(session_.progress());
  // Someone who went elsewhere while the batch ran learns that it ended.
  if (!isActiveWindow()) progress_row->ask_attention();
  // Listeners hear of the end before the message box, which under QtDesktop blocks until
  // dismissed.
  emit batch_finished(ok, summary);
  if (ok)
    desktop_->information(this, window_texts::done_title(), summary);
  else
    desktop_->warning(this, window_texts::ended_title(), summary + window_texts::read_the_log());
}
