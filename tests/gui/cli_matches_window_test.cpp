#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Every file under a folder by its relative path, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), folder).string()] = bytes.str();
  }
  return files;
}

}  // namespace

// For the same settings and inputs, the command line and the window make the
// same files: the same names, playlists and, in copy mode, the same bytes,
// with the command line's files sliced one at a time or at once.
// Strict mode's segments are compared by name only: x264 itself gives other
// bytes from run to run of the same command line (its threads' timing).
class CliMatchesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { put_ffmpeg_on_path(); }

  void sameFilesForTheSameSettings_data() {
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("playlist");
    QTest::addColumn<bool>("strict");
    QTest::newRow("copy with a playlist") << "4"
                                          << "ts"
                                          << "" << true << false;
    QTest::newRow("copy, a prefix, no playlist") << "2.5"
                                                 << "ts"
                                                 << "第" << false << false;
    QTest::newRow("strict, a prefix, no playlist") << "3"
                                                   << "ts"
                                                   << "集" << false << true;
    QTest::newRow("strict fMP4 with a playlist") << "5"
                                                 << "m4s"
                                                 << "" << true << true;
  }

  void sameFilesForTheSameSettings() {
    QFETCH(QString, seconds);
    QFETCH(QString, ext);
    QFETCH(QString, prefix);
    QFETCH(bool, playlist);
    QFETCH(bool, strict);
    Clips clips;
    const fs::path clip = clips.with_audio("第一集.mp4");
    const fs::path other = clips.without_audio("b.mp4", 7);
    QVERIFY(!clip.empty() && !other.empty());
    TempDir by_window, by_cli;
    for (const TempDir* dir : {&by_window, &by_cli}) {
      fs::copy_file(clip, *dir / "第一集.mp4");
      fs::copy_file(other, *dir / "b.mp4");
    }

    Window w;
    w.choose({by_window / "第一集.mp4", by_window / "b.mp4"});
    w.type("ent_seconds", seconds);
    w.type("ent_ext", ext);
    w.type("ent_prefix", prefix);
    w.set("chk_make_m3u8", playlist);
    w.set("chk_strict", strict);
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(w.finished.last().at(0).toBool(), true);

    QStringList args{QStringLiteral("--seconds"), seconds, QStringLiteral("--ext"), ext,
                     QStringLiteral("--prefix"),  prefix};
    if (!playlist) args << QStringLiteral("--no-playlist");
    if (strict) args << QStringLiteral("--strict");
    args << q(by_cli / "第一集.mp4") << q(by_cli / "b.mp4");
    QProcess cli;
    cli.start(QStringLiteral(QUILLMAR_CLI), args);
    QVERIFY(cli.waitForFinished(BATCH_TIMEOUT_MS));
    QCOMPARE(cli.exitCode(), 0);
    // Files sliced at once make the same files as one at a time.
    TempDir by_jobs;
    if (!strict) {
      fs::copy_file(clip, by_jobs / "第一集.mp4");
      fs::copy_file(other, by_jobs / "b.mp4");
      args.replace(args.size() - 2, q(by_jobs / "第一集.mp4"));
      args.replace(args.size() - 1, q(by_jobs / "b.mp4"));
      QProcess jobs;
      jobs.start(QStringLiteral(QUILLMAR_CLI), QStringList{QStringLiteral("--jobs"), QStringLiteral("2")} + args);
      QVERIFY(jobs.waitForFinished(BATCH_TIMEOUT_MS));
      QCOMPARE(jobs.exitCode(), 0);
      QVERIFY(files_under(by_jobs / "out_slices") == files_under(by_cli / "out_slices"));
    }

    const auto window_files = files_under(by_window / "out_slices");
    const auto cli_files = files_under(by_cli / "out_slices");
    QVERIFY(window_files.size() > 3);
    QStringList window_names, cli_names;
    for (const auto& [name, bytes] : window_files) window_names << QString::fromStdString(name);
    for (const auto& [name, bytes] : cli_files) cli_names << QString::fromStdString(name);
    QCOMPARE(cli_names, window_names);
    for (const auto& [name, bytes] : window_files)
      if (!strict || name.ends_with(".m3u8")) QVERIFY2(cli_files.at(name) == bytes, name.c_str());
  }
};

QTEST_MAIN(CliMatchesWindowTest)
#include "cli_matches_window_test.moc"
