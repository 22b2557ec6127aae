#include "app/settings_area.hpp"

#include <QScrollBar>

SettingsArea::SettingsArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidget(content);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
