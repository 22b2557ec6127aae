// Slices a clip through the real window and saves a picture of it with the
// finished log: what a user sees after a run.
// Usage: run_screenshot CLIP OUT.png
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "app/simple_slicer_gui.hpp"
#include "gui/scripted_desktop.hpp"
#include "gui/window_access.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) return 2;
  auto* desktop = new ScriptedDesktop;
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop)};
  WindowTestAccess gui{window};
  window.show();
  desktop->files_answers.push_back({QString::fromLocal8Bit(argv[1])});
  gui.pick_inputs();
  gui.var_seconds.set(QStringLiteral("4"));
  gui.start();
  if (!QTest::qWaitFor([&] { return gui.btn_start->isEnabled(); }, 120000)) return 1;
  QTest::qWait(300);
  for (const auto& box : desktop->boxes) qInfo("%s: %s", qUtf8Printable(box.title), qUtf8Printable(box.text));
  return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
