// Cases where ffmpeg exits 0 without making what was asked for: the window
// must report them as failed jobs, with a line that says why.
#include <QtTest>

#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kBatchTimeoutMs = 180000;

// Runs one input with the window's settings and returns the log once the
// completion box is up and the summary is shown.
QString run_one(Window& w, const fs::path& input) {
  w.gui._set_inputs({input});
  w.gui.start();
  if (!QTest::qWaitFor([&] { return w.gui.btn_start->isEnabled() && !w.desktop->boxes.empty(); }, kBatchTimeoutMs))
    return {};
  static_cast<void>(QTest::qWaitFor([&] { return w.log().contains(QStringLiteral("批量完成")); }, 5000));
  return w.log();
}

bool failed_alone(const Window& w) {
  return w.desktop->boxes.back().text == QStringLiteral("批量完成：成功 0 个，失败 1 个。\n请查看日志。");
}

}  // namespace

class OutputChecksTest : public QObject {
  Q_OBJECT

  Clips clips;

 private slots:
  void initTestCase() { put_ffmpeg_on_path(); }

  // An audio file whose only picture is its cover fails like any audio file
  // instead of becoming one still-picture segment.
  void coverArtIsNoVideo() {
    const fs::path cover = clips.make("cover.mp3",
                                      "-f lavfi -i sine=frequency=440:duration=25 -f lavfi -i color=red:size=64x64:duration=1",
                                      "-map 0 -map 1 -c:a libmp3lame -c:v mjpeg -frames:v 1 -disposition:v attached_pic");
    QVERIFY(!cover.empty());
    for (const bool strict : {false, true}) {
      Window w;
      w.gui.var_strict.set(strict);
      const QString log = run_one(w, cover);
      QVERIFY2(failed_alone(w), qPrintable(log));
      QVERIFY(log.contains(QStringLiteral("失败：ffmpeg 退出码 ")));
      QVERIFY(!log.contains(QStringLiteral("-g 900000")));
    }
  }

  // A segment name that cannot be created: ffmpeg logs the failure, exits 0
  // and leaves a playlist naming a file that is not there.
  void missingSegmentsFailTheJob() {
    const fs::path input = clips.with_audio("short.mp4", 3);
    QVERIFY(!input.empty());
    Window w;
    w.gui.var_prefix.set(QString(250, QLatin1Char('p')));
    const QString log = run_one(w, input);
    QVERIFY2(failed_alone(w), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("完成：切片已保存到")));
    QVERIFY(log.contains(QStringLiteral("失败：未生成切片文件：")));
  }
};

QTEST_MAIN(OutputChecksTest)
#include "output_checks_test.moc"
