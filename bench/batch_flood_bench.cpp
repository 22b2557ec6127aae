// A real batch, shown on screen, whose ffmpeg (the fake child) writes
// 1,000,000 lines of about 80 characters at full speed. Reports whether every
// line reached the log in order, the longest time the UI thread left its
// event loop unserved, and the process's peak memory. bench/a11y-flood runs
// it with assistive technology listening and without.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/simple_slicer_gui.hpp"
#include "bench/ending_desktop.hpp"

namespace fs = std::filesystem;

namespace {

// Counts the log's lines between the command line and the job's result and
// checks that they are the fake child's lines 0, 1, 2, ... in order.
long lines_in_order(const QTextDocument* doc, long expected) {
  QTextBlock block = doc->begin();
  while (block.isValid() && block.text() != QStringLiteral("执行命令：")) block = block.next();
  if (!block.isValid()) return -1;
  block = block.next().next();
  const QString tail = QStringLiteral(" ") + QString(70, QLatin1Char('x'));
  long n = 0;
  for (; n < expected && block.isValid(); ++n, block = block.next()) {
    if (block.text() != QStringLiteral("line %1").arg(n) + tail) return n;
  }
  return block.text().startsWith(QStringLiteral("完成：切片已保存到")) ? n : -n;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: batch_flood_bench FAKE_CHILD WORK_FOLDER [LINES]\n");
    return 2;
  }
  const long lines = argc > 3 ? std::stol(argv[3]) : 1000000;
  const fs::path input = fs::path(argv[2]) / "clip.mp4";
  std::ofstream(input) << "x";
  qputenv("FAKE_CHILD_STEPS", QByteArray("lines:") + QByteArray::number(lines) + " mimic");

  auto* desktop = new EndingDesktop(false);
  desktop->files = QStringList{QString::fromLocal8Bit(argv[2]) + QStringLiteral("/clip.mp4")};
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop)};
  auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("txt"));
  window.findChild<QLineEdit*>(QStringLiteral("ent_ffmpeg"))->setText(QString::fromLocal8Bit(argv[1]));
  press(window, "btn_pick_inputs");
  window.show();

  // A heartbeat every 10 ms: the longest gap between two beats is the
  // longest the window could not answer input, repaint or a screen reader.
  QElapsedTimer since_beat;
  qint64 longest_gap_ns = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longest_gap_ns = std::max(longest_gap_ns, since_beat.nsecsElapsed());
    since_beat.restart();
  });
  QTimer::singleShot(200, [&] {
    since_beat.start();
    heartbeat.start(10);
    press(window, "btn_start");
  });
  // The box comes when the batch ends; the run ends when the log has caught
  // up with it.
  QTimer caught_up;
  QObject::connect(&caught_up, &QTimer::timeout, [&] {
    if (!desktop->title.isEmpty() && log->document()->lastBlock().previous().text().startsWith(QStringLiteral("批量")))
      QCoreApplication::quit();
  });
  caught_up.start(50);
  QElapsedTimer wall;
  wall.start();
  QApplication::exec();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long in_order = lines_in_order(log->document(), lines);
  std::printf("result %s, lines in order %ld of %ld, batch %.1f s, longest UI stall %.0f ms, peak memory %.0f MB\n",
              qUtf8Printable(desktop->title), in_order, lines, static_cast<double>(wall.nsecsElapsed()) / 1e9,
              static_cast<double>(longest_gap_ns) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0);
  return in_order == lines ? 0 : 1;
}
