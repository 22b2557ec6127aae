#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "app/event_loop.hpp"
#include "app/qt_desktop.hpp"
#include "app/simple_slicer_gui.hpp"
#include "base/os/process.hpp"

int main(int argc, char* argv[]) {
  // Nothing started for a batch runs on after the program, however it ends.
  quillmar::end_children_on_signals();
  QApplication app(argc, argv);
  // Wayland desktops match the window to quillmar.desktop, and its icon, by this.
  QGuiApplication::setDesktopFileName(QStringLiteral("quillmar"));

  // Qt's own dialog texts (OK, Cancel, Open…) in the desktop's language.
  QTranslator qt_texts;
  if (qt_texts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt_texts);

  SimpleSlicerGUI window(std::make_unique<QtDesktop>());
  window.show();
  return run_event_loop();
}
