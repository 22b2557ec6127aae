#include "app/progress_row.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/path_qt.hpp"
#include "app/texts.hpp"

namespace {

int permille(double fraction) { return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 1000)); }

// A long file name keeps its start and its end (the numbering and the
// suffix, where names differ) within this many average characters.
constexpr int NAME_CHARS = 36;

}  // namespace

ElidedLabel::ElidedLabel() {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::set_whole_text(const QString& text) {
  setText(text);
  tell_whole();
  update();
}

QString ElidedLabel::shown() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), static_cast<int>(alignment() | Qt::AlignVCenter), shown());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  tell_whole();
}

bool ElidedLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  // A new text, or a font or style that measures it anew.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) tell_whole();
  return handled;
}

// The tooltip holds the whole text only while the label cuts it.
void ElidedLabel::tell_whole() {
  const QString tip = shown() == text() ? QString() : text();
  if (tip != toolTip()) setToolTip(tip);
}

ProgressRow::ProgressRow(QWidget& window, std::unique_ptr<Taskbar> taskbar)
    : window_(window), taskbar_(std::move(taskbar)), bar_(new QProgressBar), text_(new ElidedLabel) {
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  bar_->setFixedWidth(240);
  bar_->setAccessibleName(window_texts::batch_progress());
  text_->setAccessibleName(window_texts::progress());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(bar_);
  row->addSpacing(10);
  row->addWidget(text_, 1);
  setVisible(false);
}

void ProgressRow::show_view(const quillmar::ProgressView& view) {
  using Phase = quillmar::ProgressView::Phase;
  if (view.phase == Phase::idle) {
    // A new selection: the row goes until the next Start.
    if (last_.phase != Phase::idle) {
      last_ = {};
      setVisible(false);
      bar_->setRange(0, 1000);
      bar_->setValue(0);
      text_->set_whole_text({});
      text_->setAccessibleName(window_texts::progress());
    }
    return;
  }
  // The text shows whole seconds: a tick within the same second and state
  // has nothing new to show.
  quillmar::ProgressView seen = view;
  seen.elapsed = std::chrono::duration_cast<std::chrono::seconds>(view.elapsed);
  if (seen == last_) return;
  last_ = seen;
  setVisible(true);
  quillmar::ProgressView shown = view;
  const QFontMetrics metrics = text_->fontMetrics();
  shown.file_name =
      (metrics.elidedText(utf8_to_qt(view.file_name), Qt::ElideMiddle, metrics.averageCharWidth() * NAME_CHARS))
          .toStdString();
  if (const QString text = utf8_to_qt(quillmar::progress_text(shown)); text != text_->text())
    text_->set_whole_text(text);
  // Screen readers hear the whole text, the name unshortened.
  if (const QString whole = utf8_to_qt(quillmar::progress_text(view)); whole != text_->accessibleName())
    text_->setAccessibleName(whole);
  const bool busy = view.phase == Phase::running && !view.preparing && !view.file_fraction;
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

void ProgressRow::ask_attention() {
  QApplication::alert(&window_);
  taskbar_->ask_attention(window_);
}
