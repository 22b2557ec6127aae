// Nothing outside a task's own files is deleted or overwritten, two runs
// never share a folder, and an input that would block fails at once: real
// ffmpeg on generated clips, through the window.
#include <sys/stat.h>

#include <QtTest>
#include <fstream>

#include "base/folder_lock.hpp"
#include "base/path_text.hpp"
#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kBatchTimeoutMs = 180000;

QString run(Window& w, const std::vector<fs::path>& inputs) {
  w.gui._set_inputs(inputs);
  w.gui.start();
  if (!QTest::qWaitFor([&] { return w.gui.btn_start->isEnabled() && !w.desktop->boxes.empty(); }, kBatchTimeoutMs))
    return {};
  static_cast<void>(QTest::qWaitFor([&] { return w.log().contains(QStringLiteral("批量完成")); }, 5000));
  return w.log();
}

}  // namespace

class OutputFolderTest : public QObject {
  Q_OBJECT

  Clips clips;
  fs::path clip;

 private slots:
  void initTestCase() {
    put_ffmpeg_on_path();
    clip = clips.with_audio("clip.mp4", 3);
    QVERIFY(!clip.empty());
  }

  // A per-input folder that is a link to an archive is not emptied: only
  // this task's own segments and playlist are replaced there.
  void cleanupNeverDeletesThroughALink() {
    const fs::path root = clips.root / "link";
    const fs::path archive = root / "archive";
    write_file(archive / "lecture1.ts", "old lecture");
    write_file(archive / "index.m3u8", "#EXTM3U\n");
    write_file(archive / "notes.txt", "notes");
    fs::copy_file(clip, root / "a.mp4");
    fs::copy_file(clip, root / "b.mp4");
    fs::create_directories(root / "out_slices");
    fs::create_directory_symlink(archive, root / "out_slices" / "a");
    Window w;
    const QString log = run(w, {root / "a.mp4", root / "b.mp4"});
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(600)));
    QCOMPARE(read_file(archive / "lecture1.ts"), std::string("old lecture"));
    QCOMPARE(read_file(archive / "index.m3u8"), std::string("#EXTM3U\n"));
    QCOMPARE(read_file(archive / "notes.txt"), std::string("notes"));
    QVERIFY(fs::exists(archive / "playlist.m3u8"));
  }

  // While another run holds the folder, a job fails at once naming it, and
  // touches nothing; once free, the folder is used as always.
  void oneRunAtATimeInAFolder() {
    const fs::path root = clips.root / "busy";
    fs::copy_file(clip, root.parent_path() / "busy.mp4");
    fs::create_directories(root);
    const fs::path input = root.parent_path() / "busy.mp4";
    const fs::path out = input.parent_path() / "out_slices";
    write_file(out / "busy_00000.ts", "earlier run");
    {
      quillmar::FolderLock::Attempt other = quillmar::FolderLock::take(out);
      QVERIFY(other.lock);
      Window w;
      const QString log = run(w, {input});
      QVERIFY2(log.contains(QStringLiteral("失败：另一个切片任务正在使用输出目录 ") + q(out)),
               qUtf8Printable(log.right(600)));
      QVERIFY(!log.contains(QStringLiteral("执行命令：")));
      QCOMPARE(read_file(out / "busy_00000.ts"), std::string("earlier run"));
    }
    Window w;
    run(w, {input});
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
    QVERIFY(read_file(out / "busy_00000.ts") != "earlier run");
  }

  // A batch's per-input folders lie in the shared out_slices, which their
  // clean-up tidies: a single-file run holding out_slices keeps the batch
  // out of it, so its segments are never deleted under it.
  void aBatchWaitsForTheSharedFolder() {
    const fs::path root = clips.root / "shared";
    fs::create_directories(root);
    fs::copy_file(clip, root / "a.mp4");
    fs::copy_file(clip, root / "b.mp4");
    const fs::path out = root / "out_slices";
    write_file(out / "a_00000.ts", "the single run's");
    quillmar::FolderLock::Attempt single = quillmar::FolderLock::take(out);
    QVERIFY(single.lock);
    Window w;
    const QString log = run(w, {root / "a.mp4", root / "b.mp4"});
    QCOMPARE(log.count(QStringLiteral("失败：另一个切片任务正在使用输出目录 ") + q(out) + QStringLiteral("，")), 2);
    QCOMPARE(read_file(out / "a_00000.ts"), std::string("the single run's"));
  }

  // An input that is a link to a video in the output folder, under a name
  // this task would write, is never overwritten through the link.
  void anInputLinkedIntoTheOutputFolderIsNotOverwritten() {
    const fs::path root = clips.root / "linked input";
    const fs::path video = root / "out_slices" / "in_00000.ts";
    fs::create_directories(video.parent_path());
    const std::string other = read_file(clips.with_audio("linked.ts", 2));
    write_file(video, other);
    fs::create_symlink(video, root / "in.mp4");
    Window w;
    const QString log = run(w, {root / "in.mp4"});
    QVERIFY2(log.contains(QStringLiteral("失败：本任务的切片或播放列表会覆盖输入文件 ") + q(video)),
             qUtf8Printable(log.right(800)));
    QCOMPARE(read_file(video), other);
  }

  // An input lying in the output folder under a name this task's segments
  // or playlist would take is never overwritten.
  void anInputInTheOutputFolderIsNotOverwritten() {
    const fs::path root = clips.root / "inside";
    fs::create_directories(root);
    fs::copy_file(clip, root / "a.mp4");
    const fs::path inside = root / "out_slices" / "a" / "a_00000.ts";
    fs::create_directories(inside.parent_path());
    const std::string other = read_file(clips.with_audio("other.ts", 2));
    write_file(inside, other);
    Window w;
    const QString log = run(w, {root / "a.mp4", inside});
    QVERIFY2(log.contains(QStringLiteral("失败：本任务的切片或播放列表会覆盖输入文件 ") + q(inside)),
             qUtf8Printable(log.right(800)));
    QCOMPARE(read_file(inside), other);
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("批量完成：成功 1 个，失败 1 个。\n请查看日志。"));
  }

  // A pipe picked as a video would block ffmpeg in open(): the task fails at
  // once and the batch ends with its box.
  void aPipeFailsAtOnce() {
    const fs::path fifo = clips.root / "pipe.mp4";
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool strict : {false, true}) {
      Window w;
      w.gui.var_strict.set(strict);
      const QString log = run(w, {fifo});
      QVERIFY2(log.contains(QStringLiteral("失败：输入不是普通文件")), qUtf8Printable(log.right(600)));
      QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("批量完成：成功 0 个，失败 1 个。\n请查看日志。"));
    }
  }
};

QTEST_MAIN(OutputFolderTest)
#include "output_folder_test.moc"
