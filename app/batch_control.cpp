#include <QMetaObject>
#include <QPushButton>
#include <utility>

#include "app/path_qt.hpp"
#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "batch/texts.hpp"

void SimpleSlicerGUI::start() {
  auto payload = _validate();
  if (!payload) return;
  for (const std::string& line : quillmar::texts::batch_banner(*payload)) _log(utf8_to_qt(line));
  btn_start->setEnabled(false);
  btn_stop->setEnabled(true);
  // The last batch's end state goes at once, not at the worker's first step.
  session_.state().progress.begin(payload->tasks);
  progress_row->show_view(session_.state().progress.view());
  session_.start(std::move(*payload));
  emit batch_started();
}

void SimpleSlicerGUI::stop() {
  session_.request_stop();
  btn_stop->setEnabled(false);
}

void SimpleSlicerGUI::_done(bool ok, const std::string& summary) {
  QMetaObject::invokeMethod(
      this, [this, ok, text = utf8_to_qt(summary)] { _complete(ok, text); }, Qt::QueuedConnection);
}

void SimpleSlicerGUI::_complete(bool ok, const QString& summary) {
  btn_start->setEnabled(true);
  btn_stop->setEnabled(false);
  progress_row->show_view(session_.state().progress.view());
  // Someone who went elsewhere while the batch ran learns that it ended.
  if (!isActiveWindow()) progress_row->ask_attention();
  emit batch_finished(ok, summary);
  if (ok)
    desktop_->information(this, QStringLiteral("完成"), summary);
  else
    desktop_->warning(this, QStringLiteral("结束"), summary + QStringLiteral("\n请查看日志。"));
}
