// Slices clips through the real window and saves a picture of it: what a
// user sees after a run, or during a strict batch, half-way through its
// second file.
// Usage: run_screenshot CLIP OUT.png
//        run_screenshot --during OUT.png CLIP CLIP...
//        run_screenshot --ladder CLIP OUT.png
//        run_screenshot --batch OUT.png CLIP CLIP...   after a batch of them
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "gui/window_fixture.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool during = argc > 3 && QByteArray(argv[1]) == "--during";
  const bool batch = argc > 3 && QByteArray(argv[1]) == "--batch";
  // "--ladder CLIP OUT": strict slicing into an adaptive ladder.
  const bool ladder = argc == 4 && QByteArray(argv[1]) == "--ladder";
  if (ladder) ++argv;
  if (!during && !batch && !ladder && argc != 3) return 2;
  Window w;
  SimpleSlicerGUI& window = w.window;
  window.show();
  QStringList clips;
  const bool many = during || batch;
  for (int i = many ? 3 : 1; i < (many ? argc : 2); ++i) clips << QString::fromLocal8Bit(argv[i]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  w.desktop->files_answers.push_back(clips);
  w.press("btn_pick_inputs");
  w.type("ent_seconds", QStringLiteral("4"));
  w.set("chk_strict", during || ladder);
  w.set("chk_ladder", ladder);
  w.press("btn_start");
  if (during) {
    const QString second = QStringLiteral("第 2/%1 个文件").arg(clips.size());
    const int halfway = 1000 * 3 / (2 * static_cast<int>(clips.size()));
    if (!QTest::qWaitFor(
            [&] { return w.progress_text()->text().startsWith(second) && w.progress_bar()->value() >= halfway; },
            600000))
      return 1;
    const bool saved = window.grab().save(out);
    w.press("btn_stop");
    const bool stopped = w.wait_finished(60000);
    return saved && stopped ? 0 : 1;
  }
  if (!w.wait_finished(120000)) return 1;
  w.txt()->drain(std::chrono::hours(1));
  for (const auto& box : w.desktop->boxes) qInfo("%s: %s", qUtf8Printable(box.title), qUtf8Printable(box.text));
  return window.grab().save(out) ? 0 : 1;
}
