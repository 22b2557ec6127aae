// Bad input end to end: broken videos, bad tools, blocked folders, hostile
// names and settings. Each case ends with the box or log line it should,
// never deletes an input, and writes nothing outside out_slices folders.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <map>

#include "app/simple_slicer_gui.hpp"
#include "base/path_text.hpp"
#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"
#include "support/no_permission_bypass.hpp"

namespace fs = std::filesystem;

namespace {

// Three minutes, the limit given to each w.run call here.
constexpr int TIMEOUT_MS = 180000;

// Every file outside out_slices folders, with its content.
std::map<std::string, std::string> outside_out_slices(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // Skips the whole tree below such a folder, at any depth. A plain file named out_slices is
    // left out too, so a case that uses one must check it itself.
    if (it->path().filename() == "out_slices") {
      it.disable_recursion_pending();
      continue;
    }
    // Keeping the content as well as the name lets a comparison notice an overwritten file. Keys
    // are bytes because a name may not be UTF-8.
    if (it->is_regular_file()) files[quillmar::path_bytes(it->path())] = read_file(it->path());
  }
  return files;
}

}  // namespace

// Each case copies the shared clip into a folder of its own, drives a new Window over it, then
// checks the message box, the log and the files on disk.
class BadInputTest : public QObject {
  Q_OBJECT

  Clips clips;
  // Made once in initTestCase. Cases hand copies to the window, not this file, so one case cannot
  // spoil the input of the next.
  fs::path clip;
  // Numbers the folders case1, case2 and so on, so no case sees an out_slices left by another.
  int counter = 0;

  fs::path fresh_folder() {
    fs::path folder = clips.root / ("case" + std::to_string(++counter));
    fs::create_directories(folder);
    return folder;
  }

 private slots:
  // Qt Test calls this before the other slots and runs none of them if it fails.
  void initTestCase() {
    ::setenv("PATH", fs::path(FFMPEG_PROGRAM).parent_path().c_str(), 1);
    clip = clips.with_audio("clip.mp4", 6);
    QVERIFY(!clip.empty());
  }

  void brokenVideosFailAloneAndAwkwardNamesSlice() {
    const fs::path folder = fresh_folder();
    // A name that is not UTF-8 comes only from the folder scan: no dialog
    // can return it.
    const fs::path long_folder = folder / std::string(230, 'd');
    fs::create_directories(long_folder);
    const std::vector<fs::path> inputs{
        long_folder / "zero.mp4", long_folder / "truncated.mp4", long_folder / "text.mp4",
        long_folder / quillmar::path_from_bytes("new\nline \"q\" 100% \xff.mp4"), long_folder / "long name.mp4"};
    std::ofstream(inputs[0]).flush();
    // The first 3000 bytes keep the start of a real video but lose the rest, unlike the empty file
    // and the plain text beside it.
    write_file(inputs[1], read_file(clip).substr(0, 3000));
    write_file(inputs[2], "this is not a video\n");
    fs::copy_file(clip, inputs[3]);
    fs::copy_file(clip, inputs[4]);
    // Guards the setup: the 230-character folder name is there to make these paths long.
    QVERIFY(quillmar::path_bytes(inputs[4]).size() >= 250);
    const auto before = outside_out_slices(folder);

    Window w;
    // Queued before the press, because the button asks for its folder at once.
    w.desktop->folder_answers.push_back(q(long_folder));
    w.press("btn_pick_input_dir");
    QCOMPARE(w.inputs()->count(), 5);
    QVERIFY(w.run(TIMEOUT_MS));
    // The box names what the log warned of for the files that were sliced.
    QCOMPARE(
        w.box(),
        QStringLiteral("批量完成：成功 2 个，失败 3 个。\n其中 1 个文件有警告：切片名写成 URI 编码。\n请查看日志。"));
    QVERIFY(w.log().contains(QStringLiteral("失败文件：text.mp4；truncated.mp4；zero.mp4\n")));
    QCOMPARE(outside_out_slices(folder), before);
    // Double quotes become underscores in both folder and segment names, while the newline, the
    // percent sign and the byte FF stay.
    QVERIFY(fs::exists(long_folder / "out_slices" / quillmar::path_from_bytes("new\nline _q_ 100% \xff") /
                       quillmar::path_from_bytes("new\nline _q_ 100% \xff_00000.ts")));
    QVERIFY(fs::exists(long_folder / "out_slices" / "long name" / "playlist.m3u8"));
  }

  void folderAsFfmpegFailsEveryJob() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    fs::copy_file(clip, folder / "b.mp4");
    Window w;
    w.choose({folder / "a.mp4", folder / "b.mp4"});
    // A folder does exist at this path, so the start is not refused; the error comes when each job
    // tries to run it.
    w.type("ent_ffmpeg", QString::fromStdString(folder.string()));
    QVERIFY(w.run(TIMEOUT_MS));
    QCOMPARE(w.box(), QStringLiteral("批量完成：成功 0 个，失败 2 个。\n请查看日志。"));
    // Two such lines, one for each input, show that the first failure did not end the batch.
    QCOMPARE(
        w.log().count(QStringLiteral("\n异常：Permission denied: ") + QString::fromStdString(folder.string()) + "\n"),
        2);
  }

  void missingFfmpegIsRefusedBeforeStart() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    const QByteArray saved = qgetenv("PATH");
    // PATH must lead nowhere too, or ffmpeg could still be found there despite the bad path in the
    // field.
    qputenv("PATH", "/nonexistent");
    Window w;
    w.choose({folder / "a.mp4"});
    w.type("ent_ffmpeg", QStringLiteral("/nowhere/ffmpeg"));
    w.press("btn_start");
    // Restored before the checks, since a failed QCOMPARE returns at once and would leave later
    // cases without ffmpeg.
    qputenv("PATH", saved);
    QCOMPARE(w.box(), QStringLiteral("找不到 ffmpeg，请先配置后再试。"));
    QVERIFY(w.button("btn_start")->isEnabled());
    QVERIFY(!fs::exists(folder / "out_slices"));
  }

  void outputFolderTakenByAFileEndsTheBatch() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    // With the name taken by a file, the output folder cannot be created. That raises an error for
    // the whole batch instead of counting one failed job.
    write_file(folder / "out_slices", "a file, not a folder");
    Window w;
    w.choose({folder / "a.mp4"});
    QVERIFY(w.run(TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("结束"));
    QCOMPARE(w.box(), QStringLiteral("执行过程中出现异常，请查看日志。\n请查看日志。"));
    QVERIFY(w.log().contains(QStringLiteral("\n\n异常：")));
    QCOMPARE(read_file(folder / "out_slices"), std::string("a file, not a folder"));
  }

  void readOnlyOutputLocation() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    // Without write permission the input can still be read, but out_slices cannot be created
    // inside the folder.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Window w;
    w.choose({folder / "a.mp4"});
    // Kept in a variable so that the permissions are restored before QVERIFY can leave the
    // function.
    bool ran = false;
    {
      // Root ignores permission bits, which would let the run succeed; the guard lasts just for
      // this block.
      NoPermissionBypass as_a_user;
      ran = w.run(TIMEOUT_MS);
    }
    fs::permissions(folder, fs::perms::owner_all);
    QVERIFY(ran);
    QCOMPARE(w.box(), QStringLiteral("执行过程中出现异常，请查看日志。\n请查看日志。"));
  }

  void unreadableInputFolderLeavesTheSelection() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    fs::permissions(folder, fs::perms::none);
    Window w;
    w.desktop->folder_answers.push_back(QString::fromStdString(folder.string()));
    {
      NoPermissionBypass as_a_user;
      w.press("btn_pick_input_dir");
    }
    fs::permissions(folder, fs::perms::owner_all);
    // An unreadable folder adds no input and is passed over silently, with neither a box nor a log
    // line.
    QCOMPARE(w.inputs()->count(), 0);
    QVERIFY(w.desktop->boxes.empty());
    QCOMPARE(w.log(), QString());
  }

  void hostilePrefixesAndExtensions_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("playlist");
    // Empty: whether ffmpeg manages is its own affair; only safety is checked.
    QTest::addColumn<QString>("first_segment");
    // The five forbidden characters shrink to a single "_", and the usual "_00000" follows, which
    // gives the two underscores.
    QTest::newRow("invalid prefix") << "<>:*?"
                                    << "ts" << true << "__00000.ts";
    QTest::newRow("star extension") << "p"
                                    << "*" << false << "p_00000.*";
    // The slash in the extension could carry a segment into another folder, with or without a
    // playlist, so both ways are run.
    QTest::newRow("parent extension") << "p"
                                      << "../x" << true << "";
    QTest::newRow("parent extension, segments") << "p"
                                                << "../x" << false << "";
  }

  void hostilePrefixesAndExtensions() {
    QFETCH(QString, prefix);
    QFETCH(QString, ext);
    QFETCH(bool, playlist);
    QFETCH(QString, first_segment);
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    write_file(folder / "keep.txt", "keep");
    // Taken after keep.txt and the input are in place, so both are covered by the later
    // comparison.
    const auto before = outside_out_slices(folder);
    Window w;
    w.choose({folder / "a.mp4"});
    w.type("ent_prefix", prefix);
    w.type("ent_ext", ext);
    w.set("chk_make_m3u8", playlist);
    QVERIFY(w.run(TIMEOUT_MS));
    if (!first_segment.isEmpty()) {
      // An extension that names no container gets MPEG-TS, and the box says so.
      const QString warned = ext == QStringLiteral("ts")
                                 ? QString()
                                 : QStringLiteral("\n其中 1 个文件有警告：扩展名与数据格式不符。请查看日志。");
      QCOMPARE(w.box(), done_summary(1) + warned);
      QVERIFY(fs::exists(folder / "out_slices" / first_segment.toStdString()));
    }
    QVERIFY(fs::exists(folder / "a.mp4"));
    QCOMPARE(outside_out_slices(folder), before);
    // The snapshot holds regular files only, so a stray folder would escape it; this listing
    // catches one at the top level.
    for (const auto& entry : fs::directory_iterator(folder))
      QVERIFY2(entry.path().filename() == "out_slices" || before.count(entry.path().string()), entry.path().c_str());
  }
};

// Supplies main with the Qt application the widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(BadInputTest)
#include "bad_input_test.moc"
