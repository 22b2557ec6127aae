#pragma once

#include <QSize>

// The window's initial and minimum sizes on a screen with this much free
// area: 980 × 760 and 940 × 700 where they fit. Where the free area is
// smaller (a 1366 × 768 laptop, a scaled desktop), both shrink to it and
// leave room for the title bar and the frame, so every button stays
// reachable. An empty area (no screen known) keeps the sizes.
struct WindowSizes {
  QSize initial;
  QSize minimum;
};

WindowSizes window_sizes(const QSize& available);
