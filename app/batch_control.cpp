#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <memory>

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
  stop_flag = false;
  // The last batch's end state goes at once, not at the worker's first step.
  shared_->progress.begin(payload->tasks);
  progress_row->show_view(shared_->progress.view());
  quillmar::start_batch_thread(shared_, std::move(*payload), batch_tools_);
  emit batch_started();
}

namespace {

// How long a child may take to end after the polite request.
constexpr int STOP_GRACE_MS = 3000;

}  // namespace

void SimpleSlicerGUI::stop() {
  stop_flag = true;
  if (auto child = proc.get(); child && !child->has_exited()) {
    _log(utf8_to_qt(quillmar::texts::stopping_ffmpeg()));
    child->terminate();
    // A child that ignores the request (or hangs in a blocking open) would
    // keep the batch waiting for ever: it is ended for good.
    QTimer::singleShot(STOP_GRACE_MS, this, [this, weak = std::weak_ptr<quillmar::MergedChild>(child)] {
      const auto still = weak.lock();
      if (!still || still->has_exited()) return;
      _log(QStringLiteral("ffmpeg 在 %1 秒内没有退出，已强制结束。").arg(STOP_GRACE_MS / 1000));
      still->kill();
    });
  }
  btn_stop->setEnabled(false);
}

void SimpleSlicerGUI::_done(bool ok, const std::string& summary) {
  QMetaObject::invokeMethod(
      this, [this, ok, text = utf8_to_qt(summary)] { _complete(ok, text); }, Qt::QueuedConnection);
}

void SimpleSlicerGUI::_complete(bool ok, const QString& summary) {
  btn_start->setEnabled(true);
  btn_stop->setEnabled(false);
  progress_row->show_view(shared_->progress.view());
  // Someone who went elsewhere while the batch ran learns that it ended.
  if (!isActiveWindow()) progress_row->ask_attention();
  emit batch_finished(ok, summary);
  if (ok)
    desktop_->information(this, QStringLiteral("完成"), summary);
  else
    desktop_->warning(this, QStringLiteral("结束"), summary + QStringLiteral("\n请查看日志。"));
}
