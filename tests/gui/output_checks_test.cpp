// Cases where ffmpeg exits 0 without making what was asked for: the window
// must report them as failed jobs, with a line that says why.
#include <QtTest>

#include "base/path_text.hpp"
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
    const fs::path cover = clips.make(
        "cover.mp3", "-f lavfi -i sine=frequency=440:duration=25 -f lavfi -i color=red:size=64x64:duration=1",
        "-map 0 -map 1 -c:a libmp3lame -c:v mjpeg -frames:v 1 -disposition:v attached_pic");
    QVERIFY(!cover.empty());
    for (const bool strict : {false, true}) {
      Window w;
      w.gui.var_strict.set(strict);
      const QString log = run_one(w, cover);
      QVERIFY2(failed_alone(w), qUtf8Printable(log));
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
    QVERIFY2(failed_alone(w), qUtf8Printable(log));
    QVERIFY(!log.contains(QStringLiteral("完成：切片已保存到")));
    QVERIFY(log.contains(QStringLiteral("失败：未生成切片文件：")));
  }

  // The HLS muxer reads "%d" and "%v" in its file names as numbers. A folder
  // holding them slices normally; a prefix holding them would give files under
  // other names, so the job fails before ffmpeg runs.
  void hlsPlaceholders() {
    const fs::path input = clips.with_audio("pct.mp4", 3);
    QVERIFY(!input.empty());
    const fs::path folder = clips.root / "x%d %v";
    fs::create_directories(folder);
    fs::copy_file(input, folder / "a.mp4");
    {
      Window w;
      w.gui.var_random.set(true);
      const QString log = run_one(w, folder / "a.mp4");
      QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("批量完成：共成功处理 1 个文件。"));
      QVERIFY2(log.contains(QStringLiteral("随机文件名处理完成。")), qUtf8Printable(log));
      std::size_t segments = 0;
      for (const auto& e : fs::directory_iterator(folder / "out_slices")) segments += e.path().extension() == ".ts";
      QCOMPARE(segments, std::size_t(1));
    }
    for (const QString& prefix : {QStringLiteral("a%d"), QStringLiteral("b%03d"), QStringLiteral("c%v")}) {
      Window w;
      w.gui.var_prefix.set(prefix);
      const QString log = run_one(w, folder / "a.mp4");
      QVERIFY2(failed_alone(w), qUtf8Printable(log));
      QVERIFY2(log.contains(QStringLiteral("会被 ffmpeg 的 HLS 封装器当作编号")), qUtf8Printable(log));
      QVERIFY(!log.contains(QStringLiteral("执行命令：")));
    }
    for (const auto& e : fs::directory_iterator(folder / "out_slices"))
      QVERIFY2(!e.path().filename().string().starts_with("a0") && !e.path().filename().string().starts_with("b000"),
               e.path().c_str());
  }

  // Stream copy into MPEG-TS turns codecs it cannot carry into data streams
  // without a word from ffmpeg; such jobs fail before ffmpeg runs, naming the
  // codec. Strict slicing re-encodes them and succeeds.
  void copyModeRefusesCodecsTsCannotCarry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<QString>("refused");
    QTest::newRow("vp9 opus webm") << "v.webm"
                                   << "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i sine=duration=3"
                                   << "-c:v libvpx-vp9 -deadline realtime -c:a libopus"
                                   << "vp9";
    QTest::newRow("h264 pcm mov") << "p.mov"
                                  << "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i sine=duration=3"
                                  << "-c:v libx264 -preset ultrafast -c:a pcm_s16le"
                                  << "pcm_s16le";
  }

  void copyModeRefusesCodecsTsCannotCarry() {
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, codecs);
    QFETCH(QString, refused);
    const fs::path input = clips.make(name.toStdString(), source.toStdString(), codecs.toStdString());
    QVERIFY(!input.empty());
    {
      Window w;
      const QString log = run_one(w, input);
      QVERIFY2(failed_alone(w), qUtf8Printable(log.right(600)));
      QVERIFY2(log.contains(QStringLiteral("复制模式无法把 %1 写入 MPEG-TS 切片").arg(refused)),
               qUtf8Printable(log.right(600)));
      QVERIFY(log.contains(QStringLiteral("严格按秒切片")));
      QVERIFY(!log.contains(QStringLiteral("执行命令：")));
    }
    Window strict;
    strict.gui.var_strict.set(true);
    run_one(strict, input);
    QCOMPARE(strict.desktop->boxes.back().title, QStringLiteral("完成"));
  }

  // A phone clip's rotation is lost in .ts segments: copy mode warns and
  // still slices; strict mode, which turns the picture, does not warn.
  void rotationLostInCopyModeIsWarned() {
    const fs::path plain = clips.with_audio("upright.mp4", 3);
    QVERIFY(!plain.empty());
    const fs::path rotated =
        clips.make("rotated.mp4", "-i " + quillmar::quote_argument(plain.string()), "-c copy -metadata:s:v rotate=90");
    QVERIFY(!rotated.empty());
    for (const bool strict : {false, true}) {
      Window w;
      w.gui.var_strict.set(strict);
      const QString log = run_one(w, rotated);
      QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
      QCOMPARE(log.contains(QStringLiteral("旋转")), !strict);
    }
  }

  // Names that ffmpeg writes into the playlist as they are would break it:
  // "#" starts a comment, "%20" decodes to another name, a line break splits
  // the entry. The playlist holds URI references instead, and a real player
  // (hls.js in headless Chromium over HTTP) plays every one to the end, with
  // random names too.
  void awkwardNamesPlayToTheEnd_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("random");
    QTest::newRow("hash first") << "#a" << false;
    QTest::newRow("hash inside") << "a#b" << false;
    QTest::newRow("percent") << "a%20b" << false;
    QTest::newRow("line break") << "new\nline" << false;
    QTest::newRow("spaces and Chinese") << "第 1 集 ?" << false;
    QTest::newRow("random names") << "#r%20\nx" << true;
  }

  void awkwardNamesPlayToTheEnd() {
    QFETCH(QString, prefix);
    QFETCH(bool, random);
    static int counter = 0;
    const std::string name = QStringLiteral("play%1").arg(++counter).toStdString();
    const fs::path folder = clips.root / name;
    fs::create_directories(folder);
    fs::copy_file(clips.with_audio(name + ".mp4", 3), folder / "a.mp4");
    Window w;
    w.gui.var_prefix.set(prefix);
    w.gui.var_seconds.set(QStringLiteral("1"));
    w.gui.var_random.set(random);
    const QString log = run_one(w, folder / "a.mp4");
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(600)));
    const std::string player = quillmar::format_command(
        {NODE_PROGRAM, PLAYER_SCRIPT, quillmar::path_bytes(folder / "out_slices"), "playlist.m3u8"});
    QCOMPARE(std::system(player.c_str()), 0);
  }
};

QTEST_MAIN(OutputChecksTest)
#include "output_checks_test.moc"
