// Nothing outside a task's own files is deleted or overwritten, two runs
// never share a folder, and an input that would block fails at once: real
// ffmpeg on generated clips, through the window.
#include <sys/stat.h>

#include <QTest>
#include <cstdio>
#include <fstream>

#include "base/command_line.hpp"
#include "base/os/folder_lock.hpp"
#include "base/path_text.hpp"
#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

QString run(Window& w, const std::vector<fs::path>& inputs) {
  w.choose(inputs);
  w.press("btn_start");
  if (!QTest::qWaitFor([&] { return w.button("btn_start")->isEnabled() && !w.desktop->boxes.empty(); },
                       BATCH_TIMEOUT_MS))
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

  // On a case-insensitive disk (an exFAT stick, through Debian's FUSE
  // driver) "Clip_00000.ts" and "clip_00000.ts" are one file: slicing again
  // with the prefix spelt otherwise proves its output, and nothing of the
  // first run is left beyond the new count.
  void aCaseInsensitiveDiskReslices() {
    const fs::path image = clips.root / "stick.img", stick = clips.root / "stick";
    fs::create_directories(stick);
    const std::string img = quillmar::quote_argument(image.string());
    // The tests' PATH holds only ffmpeg.
    const std::string tools = "PATH=/usr/sbin:/usr/bin:/sbin:/bin; ";
    const std::string mount = tools + "truncate -s 64M " + img + " && mkfs.exfat " + img +
                              " >/dev/null 2>&1 && dev=$(losetup -f --show " + img +
                              " 2>/dev/null) && { mount.exfat-fuse $dev " + quillmar::quote_argument(stick.string()) +
                              " >/dev/null 2>&1 && echo $dev || { losetup -d $dev; false; }; }";
    FILE* pipe = popen(mount.c_str(), "r");
    char device[64] = {};
    const bool read = pipe && std::fgets(device, sizeof device, pipe);
    if (pipe) pclose(pipe);
    if (!read) QSKIP("mounting an exFAT image needs root, a loop device and FUSE");
    struct Unmount {
      std::string command;
      ~Unmount() { static_cast<void>(std::system(command.c_str())); }
    } unmount{tools + "umount " + quillmar::quote_argument(stick.string()) + "; losetup -d " + std::string(device)};

    fs::copy_file(clip, stick / "v.mp4");
    const fs::path out = stick / "out_slices";
    for (const auto& [prefix, seconds] : {std::pair{"Clip", "1"}, std::pair{"clip", "2"}}) {
      Window w;
      w.type("ent_prefix", QString::fromLatin1(prefix));
      w.type("ent_seconds", QString::fromLatin1(seconds));
      const QString log = run(w, {stick / "v.mp4"});
      QVERIFY2(
          w.desktop->boxes.back().title == QStringLiteral("完成"),
          qUtf8Printable(prefix + log.split(QLatin1Char('\n')).filter(QStringLiteral("失败")).join(QLatin1Char('\n'))));
    }
    std::size_t segments = 0;
    for (const auto& e : fs::directory_iterator(out)) segments += e.path().extension() == ".ts";
    std::ifstream playlist(out / "playlist.m3u8");
    std::size_t entries = 0;
    for (std::string line; std::getline(playlist, line);) entries += !line.empty() && line[0] != '#';
    QCOMPARE(segments, entries);
    QCOMPARE(entries, std::size_t{2});
  }

  // A pipe picked as a video would block ffmpeg in open(): the task fails at
  // once and the batch ends with its box.
  void aPipeFailsAtOnce() {
    const fs::path fifo = clips.root / "pipe.mp4";
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool strict : {false, true}) {
      Window w;
      w.set("chk_strict", strict);
      const QString log = run(w, {fifo});
      QVERIFY2(log.contains(QStringLiteral("失败：输入不是普通文件")), qUtf8Printable(log.right(600)));
      QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("批量完成：成功 0 个，失败 1 个。\n请查看日志。"));
    }
  }
};

QTEST_MAIN(OutputFolderTest)
#include "output_folder_test.moc"
