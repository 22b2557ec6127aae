// A batch through the window as a user runs it: the window (offscreen), a
// folder picked, Start pressed; ends when the completion box comes.
// bench/run-all times it against the same ffmpeg commands from a shell.
//   window_batch_bench FOLDER
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/desktop.hpp"
#include "app/simple_slicer_gui.hpp"
#include "gui/window_access.hpp"
#include "planning/input_files.hpp"

namespace fs = std::filesystem;

namespace {

class EndingDesktop final : public Desktop {
 public:
  QString title;
  std::optional<QString> open_file(QWidget*, const QString&, const std::vector<FileFilter>&) override { return {}; }
  QStringList open_files(QWidget*, const QString&, const std::vector<FileFilter>&) override { return {}; }
  std::optional<QString> open_folder(QWidget*, const QString&) override { return {}; }
  void information(QWidget*, const QString& t, const QString&) override { finish(t); }
  void warning(QWidget*, const QString& t, const QString&) override { finish(t); }
  void error(QWidget*, const QString& t, const QString&) override { finish(t); }
  quillmar::Status show_folder(const fs::path&) override { return quillmar::Done{}; }

 private:
  void finish(const QString& t) {
    title = t;
    QCoreApplication::quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_batch_bench FOLDER\n");
    return 2;
  }
  const auto inputs = quillmar::collect_video_files(argv[1]);
  if (!inputs) return 2;
  auto* desktop = new EndingDesktop;
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop)};
  WindowTestAccess gui{window};
  gui._set_inputs(inputs.value());
  window.show();
  QTimer::singleShot(0, [&] { gui.start(); });
  QApplication::exec();
  return desktop->title == QStringLiteral("完成") ? 0 : 1;
}
