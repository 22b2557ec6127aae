// A batch through the window as a user runs it: the window (offscreen), a
// folder picked, Start pressed; ends when the completion box comes.
// bench/run-all times it against the same ffmpeg commands from a shell.
//   window_batch_bench FOLDER
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/simple_slicer_gui.hpp"
#include "bench/ending_desktop.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_batch_bench FOLDER\n");
    return 2;
  }
  auto* desktop = new EndingDesktop(true);
  desktop->folder = QString::fromLocal8Bit(argv[1]);
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop)};
  press(window, "btn_pick_input_dir");
  window.show();
  QTimer::singleShot(0, [&] { press(window, "btn_start"); });
  QApplication::exec();
  return desktop->title == QStringLiteral("完成") ? 0 : 1;
}
