// A producer thread floods the log queue with 1,000,000 lines of about 80
// characters (at 100,000 lines/s unless told) while the UI thread runs pump
// ticks every 80 ms into the log view, at the size it has in the window;
// reports the pump's rate, its longest tick and the process's peak memory.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/log_view.hpp"
#include "app/qt_desktop.hpp"
#include "app/simple_slicer_gui.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The window's own log view, measured; its pump stays idle, as no event
  // loop runs from here on: every tick below is one drain plus a repaint.
  SimpleSlicerGUI window(std::make_unique<QtDesktop>());
  window.show();
  QApplication::processEvents();
  const QSize size = window.findChild<LogView*>(QStringLiteral("txt"))->size();
  quillmar::LogQueue queue;
  LogView txt(queue);
  txt.resize(size);
  txt.show();
  QApplication::processEvents();

  const std::size_t LINE_COUNT = argc > 1 ? std::stoul(argv[1]) : 1000000;
  std::atomic<bool> done{false};
  const std::size_t rate = argc > 2 ? std::stoul(argv[2]) : 100000;
  const auto begin = std::chrono::steady_clock::now();
  std::thread producer([&] {
    for (std::size_t i = 0; i < LINE_COUNT; ++i) {
      queue.put("frame=" + std::to_string(i) + " fps=250 q=-1.0 size=N/A time=00:00:10.00 bitrate=N/A speed=12x ...");
      // A steady producer: `rate` lines per second, in bursts of 1,000.
      if (i % 1000 == 999) std::this_thread::sleep_until(begin + std::chrono::microseconds(i * 1'000'000 / rate));
    }
    done = true;
  });

  std::size_t shown = 0;
  qint64 pump_ns = 0, longest_ns = 0;
  int ticks = 0;
  while (shown < LINE_COUNT) {
    QElapsedTimer tick;
    tick.start();
    shown += txt.drain(std::chrono::milliseconds(30));  // the window's tick budget
    txt.viewport()->repaint();
    const qint64 ns = tick.nsecsElapsed();
    pump_ns += ns;
    longest_ns = std::max(longest_ns, ns);
    ++ticks;
    if (std::getenv("TICKS"))
      std::fprintf(stderr, "tick %d: total %zu, %.1f ms\n", ticks, shown, static_cast<double>(ns) / 1e6);
    QThread::msleep(80);
  }
  producer.join();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("lines %zu, blocks %d, ticks %d\n", shown, txt.document()->blockCount(), ticks);
  const double pump_s = static_cast<double>(pump_ns) / 1e9;
  std::printf("pump time %.3f s, %.0f lines/s, longest tick %.1f ms, peak memory %.0f MB\n", pump_s,
              static_cast<double>(shown) / pump_s, static_cast<double>(longest_ns) / 1e6,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
