// A program killed outright (kill -9, a crash) takes its ffmpeg with it on
// Linux: within a second nothing of its batch runs, and a second run into
// the same folder is not kept out by a lock handed down to a leftover.
// Run with QUILLMAR_WINDOW_CLIP=FILE, this program is the window being
// killed: it slices FILE in strict mode until it is.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "base/os/folder_lock.hpp"
#include "gui/clips.hpp"
#include "gui/processes.hpp"
#include "gui/window_fixture.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* WINDOW_CLIP = "QUILLMAR_WINDOW_CLIP";

bool none_running(const std::vector<pid_t>& pids) {
  return std::all_of(pids.begin(), pids.end(), [](pid_t pid) { return process_ended(pid); });
}

}  // namespace

class KilledProgramTest : public QObject {
  Q_OBJECT

  Clips clips;

 private slots:
  void initTestCase() {
#ifndef CHILDREN_BOUND
    QSKIP("only Linux ends a child with the program that started it");
#endif
    put_ffmpeg_on_path();
  }

  void ffmpegEndsWithTheProgram_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("window") << true;
    QTest::newRow("command line") << false;
  }

  void ffmpegEndsWithTheProgram() {
    QFETCH(bool, window);
    const fs::path folder = clips.root / QTest::currentDataTag();
    fs::create_directories(folder);
    const fs::path clip = clips.with_audio(fs::path(QTest::currentDataTag()) / "long.mp4", 240);
    QVERIFY(!clip.empty());
    QProcess program;
    if (window) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(WINDOW_CLIP, path_to_qt(clip));
      program.setProcessEnvironment(environment);
      program.start(QCoreApplication::applicationFilePath(), {});
    } else {
      program.start(QUILLMAR_CLI, {"--strict", "--ffmpeg", FFMPEG_PROGRAM, path_to_qt(clip)});
    }
    QVERIFY(program.waitForStarted());
    // The slicing ffmpeg, the one that names the output folder.
    std::vector<pid_t> ffmpeg;
    const std::string output = (folder / "out_slices").string();
    QVERIFY(QTest::qWaitFor([&] { return !(ffmpeg = processes_naming(output)).empty(); }, 30000));
    // Well into its work, not still starting.
    QTest::qWait(500);
    program.kill();
    QVERIFY(program.waitForFinished());
    // Its last thread gone, the lock it was handed is free.
    const bool ended = QTest::qWaitFor(
        [&] { return none_running(ffmpeg) && quillmar::FolderLock::take(output).lock.has_value(); }, 1000);
    for (const pid_t pid : ffmpeg) ::kill(pid, SIGKILL);
    QVERIFY2(ended, "ffmpeg outlived the program");
    QProcess again;
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QUILLMAR_CLI, {"--ffmpeg", FFMPEG_PROGRAM, path_to_qt(clip)});
    QVERIFY(again.waitForFinished(120000));
    QVERIFY2(again.exitCode() == 0, again.readAll().constData());
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (const char* clip = std::getenv(WINDOW_CLIP)) {
    Window w;
    w.window.show();
    w.choose({fs::path(clip)});
    w.set("chk_strict", true);
    w.press("btn_start");
    return QApplication::exec();
  }
  KilledProgramTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "killed_program_test.moc"
