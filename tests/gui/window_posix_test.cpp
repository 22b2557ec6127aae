// Window behaviour that rests on POSIX file-system facts: links, names that
// are not UTF-8, and permissions.
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include "app/qt_desktop.hpp"
#include "app/video_filetypes.hpp"
#include "base/path_text.hpp"
#include "gui/window_fixture.hpp"
#include "support/no_permission_bypass.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

class WindowPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { put_ffmpeg_on_path(); }

  void aLinkAndItsTargetAreOneInput() {
    TempDir dir;
    const fs::path& root = dir.path();
    touch(root / "a.mp4");
    fs::create_symlink(root / "a.mp4", root / "link.mp4");
    Window w;
    w.desktop->files_answers.push_back({q(root / "link.mp4"), q(root / "a.mp4")});
    w.press("btn_pick_inputs");
    QCOMPARE(list_rows(w.inputs()), QStringList{q(root / "link.mp4")});
  }

  void folderPick() {
    TempDir dir;
    const fs::path& root = dir.path();
    for (const char* name : {"b.MP4", "A.mkv", "c.txt", ".mp4"}) touch(root / name);
    fs::create_directories(root / "d.mp4");
    fs::create_symlink(root / "b.MP4", root / "c-link.mp4");
    touch(root / quillmar::path_from_bytes("z\xff.mp4"));
    Window w;

    w.desktop->folder_answers.push_back(q(root));
    w.press("btn_pick_input_dir");
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择视频目录"));
    QCOMPARE(list_rows(w.inputs()),
             (QStringList{q(root / "A.mkv"), q(root / "b.MP4"), q(root) + QStringLiteral("/z\uFFFD.mp4")}));
    QCOMPARE(w.find<QLabel>("lbl_input_count")->text(), QStringLiteral("已选 3 个文件"));
    QCOMPARE(w.log(), QStringLiteral("已从目录载入 4 个视频文件：%1\n").arg(q(root)));

    // The name that is not UTF-8 reaches ffmpeg byte for byte: its segments
    // are named from it.
    qputenv("FAKE_CHILD_STEPS", "mimic");
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    const bool ran = w.run();
    qunsetenv("FAKE_CHILD_STEPS");
    QVERIFY(ran);
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
    QVERIFY(fs::is_regular_file(root / "out_slices" / quillmar::path_from_bytes("z\xff") / "playlist.m3u8"));
  }

  void unknowableExistenceGetsItsOwnBox() {
    TempDir dir;
    touch(dir / "locked" / "a.mp4");
    Window w;
    w.choose({dir / "locked" / "a.mp4"});
    fs::permissions(dir / "locked", fs::perms::none);
    {
      NoPermissionBypass as_a_user;
      w.press("btn_start");
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
    QCOMPARE(w.finished.count(), 0);
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("错误"));
    QCOMPARE(w.desktop->boxes.back().text,
             QStringLiteral("无法检查以下文件，请确认访问权限：\n") + q(dir / "locked" / "a.mp4"));
  }

  // Qt's own dialog under "All" lists names without a dot too: programs such
  // as ffmpeg, and a video named without a suffix.
  void allFilterListsNamesWithoutADot_data() {
    QTest::addColumn<QString>("filters");
    QTest::newRow("inputs") << file_dialog_filter(video_filetypes());
    QTest::newRow("ffmpeg") << file_dialog_filter(ffmpeg_filetypes());
  }

  void allFilterListsNamesWithoutADot() {
    QFETCH(QString, filters);
    TempDir dir;
    for (const char* name : {"ffmpeg", "clip", "a.mp4"}) touch(dir / name);
    QFileDialog dialog(nullptr, QStringLiteral("t"), q(dir.path()), filters);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectNameFilter(file_dialog_filter({all_files_filter()}));
    dialog.show();
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
  }

  // Stop reaches the frame-rate probe too: an ffprobe that hangs (here the
  // fake child, beside a fake ffmpeg) is ended, and the box comes at once
  // instead of after the probe's time limit.
  void stopEndsAHangingProbe() {
    TempDir dir;
    touch(dir / "a.mp4");
    fs::create_directories(dir / "tools");
    fs::copy_file(FAKE_CHILD, dir / "tools" / "ffmpeg");
    fs::copy_file(FAKE_CHILD, dir / "tools" / "ffprobe");
    qputenv("FAKE_CHILD_STEPS", "sleep:600000");
    Window w;
    w.type("ent_ffmpeg", q(dir / "tools" / "ffmpeg"));
    w.set("chk_strict", true);
    w.choose({dir / "a.mp4"});
    w.press("btn_start");
    QTRY_VERIFY(w.log().contains(QStringLiteral("随机文件名：")));
    w.press("btn_stop");
    QTRY_VERIFY_WITH_TIMEOUT(!w.desktop->boxes.empty(), 20000);
    qunsetenv("FAKE_CHILD_STEPS");
    QCOMPARE(w.desktop->boxes[0].text, stopped_box(0, 1));
  }
};

QTEST_MAIN(WindowPosixTest)
#include "window_posix_test.moc"
