// Exits as soon as the window has been shown. "empty" shows a bare Qt
// window built the same way, for comparison; "text" a bare window with one
// line of Chinese text, which costs the font database that any window with
// text loads.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "app/qt_desktop.hpp"
#include "app/simple_slicer_gui.hpp"

int main(int argc, char** argv) {
  const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
  const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
  QApplication app(argc, argv);
  std::unique_ptr<QWidget> window;
  if (empty || text) {
    window = std::make_unique<QWidget>();
    window->resize(980, 760);
    if (text) (new QLabel(QStringLiteral("开始切片"), window.get()))->adjustSize();
  } else {
    window = std::make_unique<SimpleSlicerGUI>(std::make_unique<QtDesktop>());
  }
  window->show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return QApplication::exec();
}
