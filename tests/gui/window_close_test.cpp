// Closing the window mid-run: the program leaves at once, as always, and
// ends the running ffmpeg on its way out, so that nothing writes into
// out_slices after it. A program of its own: after the close it starts no
// child any more.
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <fstream>

#include "app/event_loop.hpp"
#include "app/progress_row.hpp"
#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"

namespace fs = std::filesystem;

class WindowCloseTest : public QObject {
  Q_OBJECT

  Clips clips;

 private slots:
  void initTestCase() { put_ffmpeg_on_path(); }

  void closingMidRunEndsFfmpeg() {
    const fs::path folder = clips.root / "closing";
    fs::create_directories(folder);
    const fs::path long_clip = clips.with_audio("closing/long.mp4", 240);
    QVERIFY(!long_clip.empty());
    // The processes whose command line names this folder, by id.
    const auto running = [&] {
      std::vector<int> pids;
      for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find(folder.string() + "/long.mp4") != std::string::npos)
          pids.push_back(std::atoi(e.path().filename().c_str()));
      }
      return pids;
    };
    Window w;
    w.window.show();
    w.gui._set_inputs({long_clip});
    w.gui.var_strict.set(true);
    w.gui.start();
    QVERIFY(QTest::qWaitFor([&] { return w.gui.progress_row->bar()->value() > 0; }, 180000));
    const std::vector<int> ffmpeg = running();
    QCOMPARE(ffmpeg.size(), std::size_t{1});
    QTimer::singleShot(0, &w.window, [&] { w.window.close(); });
    run_event_loop();
    // Gone, or a zombie waiting for the worker to reap it.
    const auto gone = [&] {
      std::ifstream stat("/proc/" + std::to_string(ffmpeg[0]) + "/stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t state = line.rfind(") ");
      return !stat || (state != std::string::npos && line.size() > state + 2 && line[state + 2] == 'Z');
    };
    const bool ended = QTest::qWaitFor(gone, 10000);
    if (!ended) ::kill(ffmpeg[0], SIGKILL);
    QVERIFY(ended);
  }
};

QTEST_MAIN(WindowCloseTest)
#include "window_close_test.moc"
