#include "app/progress_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/path_qt.hpp"

namespace {

int permille(double fraction) { return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 1000)); }

}  // namespace

ProgressRow::ProgressRow(QWidget& window, std::unique_ptr<Taskbar> taskbar)
    : window_(window), taskbar_(std::move(taskbar)), bar_(new QProgressBar), text_(new QLabel) {
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  bar_->setFixedWidth(240);
  bar_->setAccessibleName(QStringLiteral("批量进度"));
  text_->setAccessibleName(QStringLiteral("进度"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(bar_);
  row->addSpacing(10);
  row->addWidget(text_, 1);
  setVisible(false);
}

void ProgressRow::show_view(const quillmar::ProgressView& view) {
  using Phase = quillmar::ProgressView::Phase;
  if (view.phase == Phase::idle) return;
  // The text shows whole seconds: a tick within the same second and state
  // has nothing new to show.
  quillmar::ProgressView seen = view;
  seen.elapsed = std::chrono::duration_cast<std::chrono::seconds>(view.elapsed);
  if (seen == last_) return;
  last_ = seen;
  setVisible(true);
  if (const QString text = utf8_to_qt(quillmar::progress_text(view)); text != text_->text()) text_->setText(text);
  const bool busy = view.phase == Phase::running && !view.file_fraction;
  // A busy bar is an empty range; a number comes back with the next file.
  if (busy && bar_->maximum() != 0) bar_->setRange(0, 0);
  if (!busy) {
    if (bar_->maximum() == 0) bar_->setRange(0, 1000);
    if (const int value = permille(view.batch_fraction); value != bar_->value()) bar_->setValue(value);
  }

  Taskbar::State state = Taskbar::State::none;
  int value = 0;
  if (view.phase == Phase::running) {
    state = view.failed > 0 ? Taskbar::State::error : busy ? Taskbar::State::busy : Taskbar::State::normal;
    value = permille(view.batch_fraction);
  }
  if (state != taskbar_state_ || value != taskbar_value_) {
    taskbar_->show(window_, state, value);
    taskbar_state_ = state;
    taskbar_value_ = value;
  }
}
