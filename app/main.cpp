#include <QApplication>
#include <memory>

#include "app/event_loop.hpp"
#include "app/qt_desktop.hpp"
#include "app/qt_translations.hpp"
#include "app/simple_slicer_gui.hpp"
#include "base/os/process.hpp"

int main(int argc, char* argv[]) {
  // Nothing started for a batch runs on after the program, however it ends.
  quillmar::end_children_on_signals();
  QApplication app(argc, argv);
  // Wayland desktops match the window to quillmar.desktop, and its icon, by this.
  QGuiApplication::setDesktopFileName(QStringLiteral("quillmar"));

  install_qt_translations();

  SimpleSlicerGUI window(std::make_unique<QtDesktop>());
  window.show();
  return run_event_loop();
}
