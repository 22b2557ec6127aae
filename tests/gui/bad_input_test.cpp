// Bad input end to end: broken videos, bad tools, blocked folders, hostile
// names and settings. Each case ends with the box or log line it should,
// never deletes an input, and writes nothing outside out_slices folders.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <fstream>
#include <map>

#include "app/simple_slicer_gui.hpp"
#include "base/path_text.hpp"
#include "gui/clips.hpp"
#include "gui/scripted_desktop.hpp"
#include "gui/window_access.hpp"
#include "support/no_permission_bypass.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutMs = 180000;

// Every file outside out_slices folders, with its content.
std::map<std::string, std::string> outside_out_slices(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == "out_slices") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[quillmar::path_bytes(it->path())] = read_file(it->path());
  }
  return files;
}

struct Window {
  ScriptedDesktop* desktop = new ScriptedDesktop;
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop)};
  WindowTestAccess gui{window};

  QString log() const { return gui.txt->toPlainText(); }

  // Presses Start and waits for the completion box.
  bool run() {
    gui.start();
    if (!QTest::qWaitFor([&] { return gui.btn_start->isEnabled() && !desktop->boxes.empty(); }, kTimeoutMs))
      return false;
    // The worker queued its last line before the box; show what is left now.
    gui._drain_log_queue(std::chrono::hours(1));
    return true;
  }
  QString box() const { return desktop->boxes.empty() ? QString() : desktop->boxes.back().text; }
};

}  // namespace

class BadInputTest : public QObject {
  Q_OBJECT

  Clips clips;
  fs::path clip;
  int counter = 0;

  fs::path fresh_folder() {
    const fs::path folder = clips.root / ("case" + std::to_string(++counter));
    fs::create_directories(folder);
    return folder;
  }

 private slots:
  void initTestCase() {
    ::setenv("PATH", fs::path(FFMPEG_PROGRAM).parent_path().c_str(), 1);
    clip = clips.with_audio("clip.mp4", 6);
    QVERIFY(!clip.empty());
  }

  void brokenVideosFailAloneAndAwkwardNamesSlice() {
    const fs::path folder = fresh_folder();
    const fs::path long_folder = folder / std::string(230, 'd');
    fs::create_directories(long_folder);
    const std::vector<fs::path> inputs{folder / "zero.mp4", folder / "truncated.mp4", folder / "text.mp4",
                                       folder / quillmar::path_from_bytes("new\nline \"q\" 100% \xff.mp4"),
                                       long_folder / "long name.mp4"};
    std::ofstream(inputs[0]).flush();
    write_file(inputs[1], read_file(clip).substr(0, 3000));
    write_file(inputs[2], "this is not a video\n");
    fs::copy_file(clip, inputs[3]);
    fs::copy_file(clip, inputs[4]);
    QVERIFY(quillmar::path_bytes(inputs[4]).size() >= 250);
    const auto before = outside_out_slices(folder);

    Window w;
    w.gui._set_inputs(inputs);
    QVERIFY(w.run());
    QCOMPARE(w.box(), QStringLiteral("批量完成：成功 2 个，失败 3 个。\n请查看日志。"));
    QVERIFY(w.log().contains(QStringLiteral("失败文件：zero.mp4；truncated.mp4；text.mp4\n")));
    QCOMPARE(outside_out_slices(folder), before);
    QVERIFY(fs::exists(folder / "out_slices" / quillmar::path_from_bytes("new\nline _q_ 100% \xff") /
                       quillmar::path_from_bytes("new\nline _q_ 100% \xff_00000.ts")));
    QVERIFY(fs::exists(long_folder / "out_slices" / "long name" / "playlist.m3u8"));
  }

  void folderAsFfmpegFailsEveryJob() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    fs::copy_file(clip, folder / "b.mp4");
    Window w;
    w.gui._set_inputs({folder / "a.mp4", folder / "b.mp4"});
    w.gui.var_ffmpeg.set(QString::fromStdString(folder.string()));
    QVERIFY(w.run());
    QCOMPARE(w.box(), QStringLiteral("批量完成：成功 0 个，失败 2 个。\n请查看日志。"));
    QCOMPARE(
        w.log().count(QStringLiteral("\n异常：Permission denied: ") + QString::fromStdString(folder.string()) + "\n"),
        2);
  }

  void missingFfmpegIsRefusedBeforeStart() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    Window w;
    w.gui._set_inputs({folder / "a.mp4"});
    w.gui.var_ffmpeg.set(QStringLiteral("/nowhere/ffmpeg"));
    w.gui.start();
    qputenv("PATH", saved);
    QCOMPARE(w.box(), QStringLiteral("找不到 ffmpeg，请先配置后再试。"));
    QVERIFY(w.gui.btn_start->isEnabled());
    QVERIFY(!fs::exists(folder / "out_slices"));
  }

  void outputFolderTakenByAFileEndsTheBatch() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    write_file(folder / "out_slices", "a file, not a folder");
    Window w;
    w.gui._set_inputs({folder / "a.mp4"});
    QVERIFY(w.run());
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("结束"));
    QCOMPARE(w.box(), QStringLiteral("执行过程中出现异常，请查看日志。\n请查看日志。"));
    QVERIFY(w.log().contains(QStringLiteral("\n\n异常：")));
    QCOMPARE(read_file(folder / "out_slices"), std::string("a file, not a folder"));
  }

  void readOnlyOutputLocation() {
    const fs::path folder = fresh_folder();
    fs::copy_file(clip, folder / "a.mp4");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Window w;
    w.gui._set_inputs({folder / "a.mp4"});
    bool ran = false;
    {
      NoPermissionBypass as_a_user;
      ran = w.run();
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
      w.gui.pick_input_dir();
    }
    fs::permissions(folder, fs::perms::owner_all);
    QVERIFY(w.gui.selected_inputs.empty());
    QVERIFY(w.desktop->boxes.empty());
    QCOMPARE(w.log(), QString());
  }

  void hostilePrefixesAndExtensions_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("playlist");
    // Empty: whether ffmpeg manages is its own affair; only safety is checked.
    QTest::addColumn<QString>("first_segment");
    QTest::newRow("invalid prefix") << "<>:*?"
                                    << "ts" << true << "__00000.ts";
    QTest::newRow("star extension") << "p"
                                    << "*" << false << "p_00000.*";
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
    const auto before = outside_out_slices(folder);
    Window w;
    w.gui._set_inputs({folder / "a.mp4"});
    w.gui.var_prefix.set(prefix);
    w.gui.var_ext.set(ext);
    w.gui.var_make_m3u8.set(playlist);
    QVERIFY(w.run());
    if (!first_segment.isEmpty()) {
      QCOMPARE(w.box(), QStringLiteral("批量完成：共成功处理 1 个文件。"));
      QVERIFY(fs::exists(folder / "out_slices" / first_segment.toStdString()));
    }
    QVERIFY(fs::exists(folder / "a.mp4"));
    QCOMPARE(outside_out_slices(folder), before);
    for (const auto& entry : fs::directory_iterator(folder))
      QVERIFY2(entry.path().filename() == "out_slices" || before.count(entry.path().string()), entry.path().c_str());
  }
};

QTEST_MAIN(BadInputTest)
#include "bad_input_test.moc"
