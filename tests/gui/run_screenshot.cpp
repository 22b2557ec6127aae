// Slices clips through the real window and saves a picture of it: what a
// user sees after a run, or during a strict batch, half-way through its
// second file.
// Usage: run_screenshot CLIP OUT.png
//        run_screenshot --during OUT.png CLIP CLIP...
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "gui/scripted_desktop.hpp"
#include "gui/window_access.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool during = argc > 3 && QByteArray(argv[1]) == "--during";
  if (!during && argc != 3) return 2;
  auto* desktop = new ScriptedDesktop;
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop)};
  WindowTestAccess gui{window};
  window.show();
  QStringList clips;
  for (int i = during ? 3 : 1; i < (during ? argc : 2); ++i) clips << QString::fromLocal8Bit(argv[i]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  desktop->files_answers.push_back(clips);
  gui.pick_inputs();
  gui.var_seconds.set(QStringLiteral("4"));
  gui.var_strict.set(during);
  gui.start();
  if (during) {
    const QString second = QStringLiteral("第 2/%1 个文件").arg(clips.size());
    const int halfway = 1000 * 3 / (2 * static_cast<int>(clips.size()));
    if (!QTest::qWaitFor(
            [&] {
              return gui.progress_row->text()->text().startsWith(second) && gui.progress_row->bar()->value() >= halfway;
            },
            600000))
      return 1;
    const bool saved = window.grab().save(out);
    gui.stop();
    const bool stopped = QTest::qWaitFor([&] { return gui.btn_start->isEnabled(); }, 60000);
    return saved && stopped ? 0 : 1;
  }
  if (!QTest::qWaitFor([&] { return gui.btn_start->isEnabled(); }, 120000)) return 1;
  QTest::qWait(300);
  for (const auto& box : desktop->boxes) qInfo("%s: %s", qUtf8Printable(box.title), qUtf8Printable(box.text));
  return window.grab().save(out) ? 0 : 1;
}
