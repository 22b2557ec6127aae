#pragma once

#include <QScrollArea>

// The window's controls above the log. Where the screen has room they stand
// at their natural size and the log takes the rest; on a short screen (a
// 1366 × 768 laptop at 125 %) the log gives way first, down to its minimum,
// and then the controls scroll instead of being squeezed below their own
// minimum sizes.
class SettingsArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit SettingsArea(QWidget* content, QWidget* parent = nullptr);

  // The content's natural size: a scroll area's own hint is capped far below
  // it.
  QSize sizeHint() const override;
  // One row's height: the area scrolls rather than push the log out.
  QSize minimumSizeHint() const override;
};
