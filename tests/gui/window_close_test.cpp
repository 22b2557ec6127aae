// Closing the window mid-run: the program leaves at once, as always, and
// ends the running ffmpeg on its way out, so that nothing writes into
// out_slices after it. A program of its own: after the close it starts no
// child any more.
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/event_loop.hpp"
#include "app/progress_row.hpp"
#include "gui/clips.hpp"
#include "gui/processes.hpp"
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
    Window w;
    w.window.show();
    w.choose({long_clip});
    w.set("chk_strict", true);
    w.press("btn_start");
    QVERIFY(QTest::qWaitFor([&] { return w.progress_bar()->value() > 0; }, 180000));
    const std::vector<pid_t> ffmpeg = processes_naming(folder.string() + "/long.mp4");
    QCOMPARE(ffmpeg.size(), std::size_t{1});
    QTimer::singleShot(0, &w.window, [&] { w.window.close(); });
    run_event_loop();
    const bool ended = QTest::qWaitFor([&] { return process_ended(ffmpeg[0]); }, 10000);
    if (!ended) ::kill(ffmpeg[0], SIGKILL);
    QVERIFY(ended);
  }
};

QTEST_MAIN(WindowCloseTest)
#include "window_close_test.moc"
