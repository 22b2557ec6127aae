#include "app/window_size.hpp"

namespace {

constexpr QSize INITIAL{980, 760};
constexpr QSize MINIMUM{940, 700};
// A title bar and frame as the common desktops draw them, at 100 %.
constexpr QSize FRAME{16, 48};

}  // namespace

WindowSizes window_sizes(const QSize& available) {
  if (available.isEmpty()) return {INITIAL, MINIMUM};
  const QSize room = (available - FRAME).expandedTo(QSize(0, 0));
  return {INITIAL.boundedTo(room), MINIMUM.boundedTo(room)};
}
