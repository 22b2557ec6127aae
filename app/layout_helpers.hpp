#pragma once

#include <QBoxLayout>
#include <QFontMetrics>
#include <QWidget>

// Tk-style packing: a padding of n px for a direction puts n px at both of
// its ends, and paddings of neighbours add up.
namespace layout {

// A row (left to right) with its own side and vertical padding.
inline QHBoxLayout* add_row(QBoxLayout* parent, int side, int top, int bottom) {
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->setContentsMargins(side, top, side, bottom);
  parent->addLayout(row);
  return row;
}

// A widget with `left`/`right` gaps; stretch > 0 takes the width left over.
inline void add(QHBoxLayout* row, QWidget* widget, int left = 0, int right = 0, int stretch = 0) {
  if (left) row->addSpacing(left);
  row->addWidget(widget, stretch);
  if (right) row->addSpacing(right);
}

// A framed group or area with padding around it.
inline void add_block(QBoxLayout* parent, QWidget* widget, int side, int top, int bottom, int stretch = 0) {
  auto* box = new QVBoxLayout;
  box->setContentsMargins(side, top, side, bottom);
  box->setSpacing(0);
  box->addWidget(widget);
  parent->addLayout(box, stretch);
}

// The toolkit's width of n average characters.
inline int char_width(const QWidget* widget, int chars) {
  return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

}  // namespace layout
