#include "app/settings_area.hpp"

#include <QScrollBar>

SettingsArea::SettingsArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidget(content);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Not a tab stop of its own: the keyboard goes from control to control as
  // before, and the area scrolls to the one that takes the focus.
  setFocusPolicy(Qt::NoFocus);
}

QSize SettingsArea::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint() : QSize();
  return content + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize SettingsArea::minimumSizeHint() const {
  const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
  const int row = fontMetrics().height() * 3;
  return {content.width() + verticalScrollBar()->sizeHint().width(), row};
}
