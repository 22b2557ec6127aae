#include "app/window_size.hpp"

namespace {

constexpr QSize kInitial{980, 760};
constexpr QSize kMinimum{940, 700};
// A title bar and frame as the common desktops draw them, at 100 %.
constexpr QSize kFrame{16, 48};

}  // namespace

WindowSizes window_sizes(const QSize& available) {
  if (available.isEmpty()) return {kInitial, kMinimum};
  const QSize room = (available - kFrame).expandedTo(QSize(0, 0));
  return {kInitial.boundedTo(room), kMinimum.boundedTo(room)};
}
