/*
 * Drives the slicer's main window the way a user would and checks what can be seen afterwards:
 * texts, boxes, log, progress row, task bar and accessibility tree. The Window fixture wraps the
 * real window and stands in for the desktop: a test queues dialog answers before pressing a button
 * and reads the recorded dialogs, boxes and shown folders after it. Batches run a fake child
 * process in place of ffmpeg, scripted through the FAKE_CHILD_STEPS environment variable, which
 * has to be set before Start and unset once the batch is over, since the environment is shared by
 * the whole test process. Results that arrive from a running batch are awaited with QTRY macros,
 * while direct effects of a press are compared at once.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <functional>

#include "app/log_view.hpp"
#include "app/progress_row.hpp"
#include "app/window_size.hpp"
#include "base/path_text.hpp"
#include "base/platform.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

// Qt Test runs each private slot as a test of its own, except initTestCase, which runs once before
// them, and slots ending in _data, which supply the rows for the test of the same name. Tests
// share no members; what could leak from one to the next is the process environment.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Start-up must find this ffmpeg, not whatever the machine has.
    put_ffmpeg_on_path();
  }

  void initialState() {
    Window w;
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Quillmar"));
    // The icon's every drawn size, none of them scaled from another.
    QList<QSize> icon_sizes = w.window.windowIcon().availableSizes();
    // The order of availableSizes is not part of what is tested, so it is sorted first. Width
    // alone is enough as a key because the expected icons are square and differ in width.
    std::sort(icon_sizes.begin(), icon_sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(icon_sizes,
             (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    QVERIFY(!w.window.windowIcon().pixmap(16).isNull());
    // 980 × 760, at least 940 × 700, where the screen has room (the
    // offscreen screen is 800 × 800; window_fit_test tries real ones).
    const WindowSizes fitted = window_sizes(QGuiApplication::primaryScreen()->availableGeometry().size());
    // The actual size depends on the screen the test runs on, so the window is held to what
    // window_sizes gives for that screen. The fixed numbers are then checked on the function
    // itself with a 1920 × 1080 screen, where the window fits in full.
    QCOMPARE(w.window.size(), fitted.initial);
    QCOMPARE(w.window.minimumSize(), fitted.minimum);
    QCOMPARE(window_sizes(QSize(1920, 1080)).initial, QSize(980, 760));
    QCOMPARE(window_sizes(QSize(1920, 1080)).minimum, QSize(940, 700));
    QCOMPARE(w.entry("ent_input_summary")->text(), QStringLiteral("未选择文件"));
    // With no input chosen the output field holds an explanation instead of a path. It turns into
    // a real path once a single file is picked, see singleAndMultiplePicks.
    QCOMPARE(w.entry("ent_outdir")->text(), QStringLiteral("自动输出到每个源文件目录下的 out_slices"));
    QCOMPARE(w.entry("ent_seconds")->text(), QStringLiteral("10"));
    QCOMPARE(w.entry("ent_ext")->text(), QStringLiteral("ts"));
    QCOMPARE(w.entry("ent_prefix")->text(), QString());
    QCOMPARE(w.check("chk_random")->isChecked(), false);
    QCOMPARE(w.check("chk_make_m3u8")->isChecked(), true);
    QCOMPARE(w.entry("ent_playlist")->text(), QStringLiteral("playlist.m3u8"));
    QCOMPARE(w.check("chk_strict")->isChecked(), false);
    // Holds only because initTestCase put a known ffmpeg on PATH before this window was built.
    QCOMPARE(w.entry("ent_ffmpeg")->text(), q(ffmpeg_on_path()));
    QCOMPARE(w.find<QLabel>("lbl_input_count")->text(), QStringLiteral("已选 0 个文件"));
    QCOMPARE(w.inputs()->count(), 0);
    QVERIFY(w.entry("ent_prefix")->isEnabled());
    QVERIFY(w.entry("ent_playlist")->isEnabled());
    QVERIFY(w.button("btn_start")->isEnabled());
    QVERIFY(!w.button("btn_stop")->isEnabled());
    QCOMPARE(w.button("btn_start")->text(), QStringLiteral("开始切片"));
    QCOMPARE(w.button("btn_stop")->text(), QStringLiteral("停止"));
    QCOMPARE(w.log(), QString());

    QStringList groups;
    // findChildren walks the object tree in order, so the comparison fixes the sequence of the
    // groups as well as their titles, and an extra group would fail it too.
    for (auto* g : w.window.findChildren<QGroupBox*>()) groups << g->title();
    QCOMPARE(groups, (QStringList{"输入文件", "基本设置", "可选：生成 m3u8", "ffmpeg", "日志"}));
    const std::pair<const char*, const char*> buttons[] = {{"btn_pick_input", "单文件"},
                                                           {"btn_pick_inputs", "多选文件"},
                                                           {"btn_pick_input_dir", "选目录"},
                                                           {"btn_clear_inputs", "清空"},
                                                           {"btn_open", "打开"},
                                                           {"btn_pick_ffmpeg", "选择"},
                                                           {"btn_start", "开始切片"},
                                                           {"btn_stop", "停止"},
                                                           {"btn_open_outdir", "打开输出目录"},
                                                           {"btn_clear_log", "清空日志"}};
    for (const auto& [name, text] : buttons) QCOMPARE(w.button(name)->text(), QString::fromUtf8(text));
    QCOMPARE(w.txt()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!w.txt()->isReadOnly());
  }

  // A label's buddy is the entry it describes. Labels without one, such as a plain counter, are
  // left out, so the list holds exactly the captions that are tied to an entry, in tree order.
  void labelsNameTheirEntries() {
    Window w;
    QStringList buddies;
    for (auto* label : w.window.findChildren<QLabel*>())
      if (label->buddy()) buddies << label->text();
    QCOMPARE(buddies, (QStringList{"输入来源", "输出目录", "时长(秒)", "扩展名", "输出前缀", "文件名", "ffmpeg"}));
    QCOMPARE(w.button("btn_start")->accessibleName(), QStringLiteral("开始切片"));
  }

  // Each check box governs one entry, in opposite directions: random names switch the prefix off,
  // while the playlist box switches the playlist name on. Only the enabled state may change; a
  // text lost on the way would have to be typed again.
  void togglesGreyOutEntriesAndKeepText() {
    Window w;
    w.type("ent_prefix", QStringLiteral("my prefix"));
    w.set("chk_random", true);
    QVERIFY(!w.entry("ent_prefix")->isEnabled());
    QCOMPARE(w.entry("ent_prefix")->text(), QStringLiteral("my prefix"));
    w.set("chk_random", false);
    QVERIFY(w.entry("ent_prefix")->isEnabled());
    QCOMPARE(w.entry("ent_prefix")->text(), QStringLiteral("my prefix"));

    w.set("chk_make_m3u8", false);
    QVERIFY(!w.entry("ent_playlist")->isEnabled());
    QCOMPARE(w.entry("ent_playlist")->text(), QStringLiteral("playlist.m3u8"));
    w.set("chk_make_m3u8", true);
    QVERIFY(w.entry("ent_playlist")->isEnabled());
  }

  void logShowsQueuedLinesInOrder() {
    quillmar::LogQueue queue;
    LogView view(queue);
    QCOMPARE(view.objectName(), QStringLiteral("txt"));
    // The four lines cover the line-end cases: "one" gets a line feed added, "two\n" does not get
    // a second one, and the empty string still shows as an empty line.
    for (const char* line : {"one", "two\n", "", "中文"}) queue.put(line);
    // Putting a line in the queue does not touch the view; text appears only when drain moves it
    // over.
    QCOMPARE(view.toPlainText(), QString());
    // The hour is a time budget far larger than needed, so a single call takes everything, and the
    // result is the number of lines moved.
    QCOMPARE(view.drain(std::chrono::hours(1)), std::size_t(4));
    QCOMPARE(view.toPlainText(), QStringLiteral("one\ntwo\n\n中文\n"));
    view.add_line(QStringLiteral("direct"));
    QCOMPARE(view.toPlainText(), QStringLiteral("one\ntwo\n\n中文\ndirect\n"));
  }

  void floodIsShownOverSeveralTurnsInOrder() {
    quillmar::LogQueue queue;
    LogView view(queue);
    constexpr int LINE_COUNT = 5000;
    // Enough lines that one short turn cannot show them all, each numbered so that a lost, doubled
    // or swapped line is found by the walk at the end.
    for (int n = 0; n < LINE_COUNT; ++n) queue.put("line " + std::to_string(n));
    // A turn whose time is spent shows a first part and leaves the rest.
    const std::size_t first = view.drain(std::chrono::nanoseconds(0));
    // Even a spent budget has to move something. If it moved nothing, the backlog would never
    // shrink and the window would stop showing output under load.
    QVERIFY(first > 0 && first < LINE_COUNT);
    QVERIFY(view.has_backlog());
    // Each line ends with a line feed, which opens a new empty block after it: with 100 lines
    // shown the document has 101 blocks.
    QCOMPARE(view.document()->blockCount(), static_cast<int>(first) + 1);
    // Put in while a backlog remains, to show that older lines held back by the view still come
    // before newer ones in the queue.
    queue.put("queued later");
    // The rest follows at the next turns, before anything queued later.
    while (view.drain(std::chrono::nanoseconds(0)) > 0) {
    }
    // 5000 numbered lines, the one queued later and the empty block after the last line feed make
    // 5002.
    QCOMPARE(view.document()->blockCount(), LINE_COUNT + 2);
    QTextBlock block = view.document()->begin();
    for (int n = 0; n < LINE_COUNT; ++n, block = block.next()) QCOMPARE(block.text(), QStringLiteral("line %1").arg(n));
    QCOMPARE(block.text(), QStringLiteral("queued later"));
  }

  // The log can be typed into, so the user's cursor may stand anywhere. New lines have to go to
  // the end of the document and not to that cursor, and must leave the cursor where it was.
  void newLinesGoAfterTypedText() {
    quillmar::LogQueue queue;
    LogView view(queue);
    view.setPlainText(QStringLiteral("typed"));
    // A cursor made from a document stands at position 0, in front of the typed text. Inserting at
    // the view's cursor would give "line\ntyped" here.
    view.setTextCursor(QTextCursor(view.document()));
    view.add_line(QStringLiteral("line"));
    // No line feed is put in front of the new line, so it continues the unfinished typed one.
    QCOMPARE(view.toPlainText(), QStringLiteral("typedline\n"));
    QCOMPARE(view.textCursor().position(), 0);
  }

  // Lines still queued when the log is cleared appear after it.
  void clearLogWhileLinesArePending() {
    TempDir dir;
    touch(dir / "a.mp4");
    // The doubled backslash puts the two characters \n into the variable, not a line feed. The
    // long sleep keeps the child alive until Stop is pressed.
    qputenv("FAKE_CHILD_STEPS", "out:started\\n sleep:60000");
    Window w;
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose({dir / "a.mp4"});
    w.press("btn_start");
    // Waiting for the child's own output makes sure that it runs and that the lines written at the
    // start have been shown, so that they are not still pending when the log is cleared.
    QTRY_VERIFY(w.log().contains(QStringLiteral("started")));
    w.press("btn_clear_log");
    QCOMPARE(w.log(), QString());
    w.press("btn_stop");
    QVERIFY(w.wait_finished());
    qunsetenv("FAKE_CHILD_STEPS");
    // The log is filled in turns, so the last lines may show up after the batch has finished,
    // hence the retries. The start of the text proves that nothing shown before the clearing came
    // back, the end that nothing written after it was lost.
    QTRY_VERIFY(w.log().startsWith(QStringLiteral("正在停止当前 ffmpeg 任务...\n")));
    QTRY_VERIFY(w.log().endsWith(stopped_summary(0, 1) + u'\n'));
  }

  void singleAndMultiplePicks() {
    TempDir dir;
    const fs::path& root = dir.path();
    touch(root / "a.mp4");
    touch(root / "b.mkv");
    Window w;

    // The third name differs from the first only in case and adds no row. The rows keep the order
    // and the spelling of the pick: b.mkv stays ahead of a.mp4 and is not sorted behind it.
    w.desktop->files_answers.push_back({q(root / "b.mkv"), q(root / "a.mp4"), q(root / "B.MKV")});
    w.press("btn_pick_inputs");
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择多个视频文件"));
    QCOMPARE(w.desktop->dialogs.back().filters.size(), size_t(2));
    QCOMPARE(w.desktop->dialogs.back().filters[0].label, QStringLiteral("Video"));
    QCOMPARE(w.desktop->dialogs.back().filters[1].label, QStringLiteral("All"));
    QCOMPARE(list_rows(w.inputs()), (QStringList{q(root / "b.mkv"), q(root / "a.mp4")}));
    QCOMPARE(w.entry("ent_input_summary")->text(), QStringLiteral("已选择 2 个文件"));
    QCOMPARE(w.find<QLabel>("lbl_input_count")->text(), QStringLiteral("已选 2 个文件"));
    // The text follows the number of files, not of folders: both inputs lie in one folder and
    // still get the wording for several.
    QCOMPARE(w.entry("ent_outdir")->text(), QStringLiteral("多个目录：分别输出到各自目录下的 out_slices\\文件名"));

    // An empty answer is a cancelled dialog, which must leave the selection of two files as it
    // was.
    w.desktop->file_answers.push_back(std::nullopt);
    w.press("btn_pick_input");
    QCOMPARE(w.inputs()->count(), 2);

    // A single pick replaces the whole selection, even when the file was already part of it, so
    // two rows become one, and the summary and output fields now show real paths.
    w.desktop->file_answers.push_back(q(root / "a.mp4"));
    w.press("btn_pick_input");
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择视频文件"));
    QCOMPARE(list_rows(w.inputs()), QStringList{q(root / "a.mp4")});
    QCOMPARE(w.entry("ent_input_summary")->text(), q(root / "a.mp4"));
    QCOMPARE(w.entry("ent_outdir")->text(), q(root / "out_slices"));

    w.press("btn_clear_inputs");
    QCOMPARE(w.entry("ent_input_summary")->text(), QStringLiteral("未选择文件"));
    QCOMPARE(w.find<QLabel>("lbl_input_count")->text(), QStringLiteral("已选 0 个文件"));
    QCOMPARE(w.entry("ent_outdir")->text(), QStringLiteral("自动输出到每个源文件目录下的 out_slices"));
    // None of these picks, nor the clearing, writes to the log. Picking a folder that holds videos
    // does.
    QCOMPARE(w.log(), QString());
  }

  void folderWithoutVideosLeavesEverythingAlone() {
    TempDir dir;
    const fs::path& root = dir.path();
    touch(root / "keep.mp4");
    // The only video below "empty" lies one level deeper, so the box that follows also shows that
    // subfolders are not searched.
    touch(root / "empty" / "sub" / "deep.mp4");
    Window w;
    w.desktop->file_answers.push_back(q(root / "keep.mp4"));
    w.press("btn_pick_input");
    w.desktop->folder_answers.push_back(q(root / "empty"));
    w.press("btn_pick_input_dir");
    QCOMPARE(w.desktop->boxes.size(), size_t(1));
    QCOMPARE(w.desktop->boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(w.desktop->boxes[0].text, QStringLiteral("所选目录下没有找到可切片的视频文件。"));
    // A folder without videos does not count as an empty selection: the file picked before stays.
    QCOMPARE(list_rows(w.inputs()), QStringList{q(root / "keep.mp4")});
    QCOMPARE(w.log(), QString());

    // A folder that does not exist is passed over without a box: the count stays at the one from
    // the empty folder, and the selection is kept.
    w.desktop->folder_answers.push_back(q(root / "missing"));
    w.press("btn_pick_input_dir");
    QCOMPARE(w.desktop->boxes.size(), size_t(1));
    QCOMPARE(w.inputs()->count(), 1);
  }

  // Start checks the fields (the rules themselves are the core's): a refusal
  // is an error box and starts nothing; a pass writes the playlist name back
  // as it will be used and leaves the ffmpeg field as typed.
  void startRefusesWithABoxOrStarts() {
    TempDir dir;
    touch(dir / "a.mp4");
    Window w;
    // The spy has to be in place before the first press, as it counts only signals sent while it
    // exists.
    QSignalSpy started(&w.window, &SimpleSlicerGUI::batch_started);
    w.press("btn_start");
    QCOMPARE(w.desktop->boxes.size(), size_t(1));
    QCOMPARE(w.desktop->boxes[0].kind, QStringLiteral("error"));
    QCOMPARE(w.desktop->boxes[0].title, QStringLiteral("错误"));
    QCOMPARE(w.desktop->boxes[0].text, QStringLiteral("请先选择至少一个视频文件。"));

    w.choose({dir / "a.mp4"});
    // The blanks around the zero show that it is the value that is refused: the message asks for a
    // number above 0. The playlist name is set in the same step so the refusal can be seen to
    // leave it alone.
    w.type("ent_seconds", QStringLiteral(" 0 "));
    w.type("ent_playlist", QStringLiteral("list"));
    w.press("btn_start");
    QCOMPARE(w.box(), QStringLiteral("切片时长必须是大于 0 的数字，例如 10。"));
    // Still "list" without its suffix. The name is rewritten to "list.m3u8" only once all fields
    // have passed, as checked further down.
    QCOMPARE(w.entry("ent_playlist")->text(), QStringLiteral("list"));
    QCOMPARE(started.count(), 0);
    QVERIFY(w.button("btn_start")->isEnabled());
    QCOMPARE(w.log(), QString());

    // A field pointing nowhere falls back to PATH (here the fake child's
    // folder) and keeps its text.
    const fs::path tools = dir / "tools";
    fs::create_directories(tools);
    // The copy must be found under the name ffmpeg, with the suffix that programs have on this
    // platform: where the fake child ends in .exe the copy is ffmpeg.exe, and where it has no
    // suffix the copy has none.
    fs::copy_file(FAKE_CHILD, tools / fs::path("ffmpeg").replace_extension(fs::path(FAKE_CHILD).extension()));
    qputenv("FAKE_CHILD_STEPS", "mimic");
    const QByteArray saved = qgetenv("PATH");
    // Replaces PATH as a whole instead of adding to it, so that an ffmpeg installed on the machine
    // cannot be picked up first.
    qputenv("PATH", QFile::encodeName(q(tools)));
    w.type("ent_seconds", QStringLiteral("2.5"));
    w.type("ent_ffmpeg", QStringLiteral("/nowhere/ffmpeg"));
    // The result is kept and checked only after PATH and the steps are restored. A failing QVERIFY
    // returns from the function at once and would leave the changed environment to the tests after
    // it.
    const bool ran = w.run();
    qputenv("PATH", saved);
    qunsetenv("FAKE_CHILD_STEPS");
    QVERIFY(ran);
    // Exactly one signal for three presses, as the two refusals sent none.
    QCOMPARE(started.count(), 1);
    QCOMPARE(w.entry("ent_playlist")->text(), QStringLiteral("list.m3u8"));
    QCOMPARE(w.entry("ent_ffmpeg")->text(), QStringLiteral("/nowhere/ffmpeg"));
    QVERIFY(w.log().contains(QStringLiteral("切片时长：2.5 秒\n")));
    QVERIFY(w.log().contains(QStringLiteral("播放列表：list.m3u8\n")));
  }

  void missingFfmpegAtStartUpIsLogged() {
    const QByteArray saved = qgetenv("PATH");
    // PATH is broken only while the window is being built, which is when ffmpeg is looked for, and
    // is put back before any check can leave the function.
    qputenv("PATH", "/nonexistent");
    Window w;
    qputenv("PATH", saved);
    QCOMPARE(w.entry("ent_ffmpeg")->text(), QString());
    QCOMPARE(w.log(), QStringLiteral("未检测到 ffmpeg，请把 ffmpeg.exe 放到脚本同目录、加入 PATH，或手动选择路径。\n"));

    w.desktop->file_answers.push_back(QStringLiteral("/opt/ffmpeg"));
    w.press("btn_pick_ffmpeg");
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择 ffmpeg"));
    const bool windows = quillmar::HOST_PLATFORM == quillmar::Platform::windows;
    // Which filter comes first depends on the platform: Windows programs can be told by their
    // suffix, while elsewhere they usually have none, so all files are offered.
    QCOMPARE(w.desktop->dialogs.back().filters[0].label,
             windows ? QStringLiteral("Executable") : QStringLiteral("All"));
    // The chosen path goes into the field as it was answered, although the test has not created
    // such a file.
    QCOMPARE(w.entry("ent_ffmpeg")->text(), QStringLiteral("/opt/ffmpeg"));
  }

  void openOutdir() {
    TempDir dir;
    const fs::path& root = dir.path();
    touch(root / "a.mp4");
    touch(root / "b.mp4");
    Window w;
    // Without an input there is no output folder to derive, so a hint box comes instead of an
    // opened folder.
    w.press("btn_open_outdir");
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("提示"));
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("请先选择要切片的文件。"));

    w.choose({root / "a.mp4"});
    w.press("btn_open_outdir");
    QCOMPARE(w.desktop->shown_folders.back(), root / "out_slices");
    // The folder did not exist before the press: opening it creates it, without waiting for a
    // batch.
    QVERIFY(fs::is_directory(root / "out_slices"));
    QCOMPARE(w.log(), QString());

    // With several inputs each file has its own subfolder, named after it without the suffix. The
    // button opens the one of the first file, here out_slices/a.
    w.choose({root / "a.mp4", root / "b.mp4"});
    // Makes the desktop report a failure to show a folder. The text is expected back in the error
    // box, after the window's own wording.
    w.desktop->show_folder_error = QStringLiteral("No such file or directory: xdg-open");
    w.press("btn_open_outdir");
    QVERIFY(fs::is_directory(root / "out_slices" / "a"));
    QCOMPARE(w.desktop->boxes.back().kind, QStringLiteral("error"));
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("无法打开目录：No such file or directory: xdg-open"));
    QCOMPARE(w.log(), QStringLiteral("已打开第一个输出目录：%1。其余文件会输出到各自的文件名子目录中。\n")
                          .arg(q(root / "out_slices" / "a")));
  }

  // A whole batch through the window with the fake child standing in for
  // ffmpeg: output reaches the log, exit codes and Stop reach the box.
  void batchWithTheFakeChild_data() {
    // The columns are the child's script, whether Stop is pressed, the title and text of the
    // closing box, and a piece of text the log must hold. Names and types have to match the QFETCH
    // calls in the test below.
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<bool>("press_stop");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("line");
    // A lone carriage return, with which ffmpeg rewrites its progress line, ends a log line just
    // as a line feed does, and the pair \r\n counts as one end, so the two frames give two lines
    // with no empty one after them.
    QTest::newRow("ok") << QByteArray("out:frame=1\\r out:frame=2\\r\\n mimic") << false << "完成" << done_summary(1)
                        << "frame=1\nframe=2\n";
    QTest::newRow("exit code") << QByteArray("exit:3") << false << "结束"
                               << "批量完成：成功 0 个，失败 1 个。\n请查看日志。"
                               << "失败：ffmpeg 退出码 3\n";
    // The child would sleep for 60 seconds while the test waits at most 30 for the box, so the row
    // can pass only if Stop really ends the child.
    QTest::newRow("stop") << QByteArray("out:started\\n sleep:60000") << true << "结束" << stopped_box(0, 1)
                          << "当前任务已停止。\n";
#ifndef _WIN32
    // A child that ignores SIGTERM is killed a few seconds later.
    QTest::newRow("stop ignored") << QByteArray("ignore-term out:started\\n sleep:60000") << true << "结束"
                                  << stopped_box(0, 1) << "ffmpeg 在 3 秒内没有退出，已强制结束。\n";
#endif
  }

  void batchWithTheFakeChild() {
    QFETCH(QByteArray, steps);
    QFETCH(bool, press_stop);
    QFETCH(QString, title);
    QFETCH(QString, box);
    QFETCH(QString, line);
    TempDir dir;
    touch(dir / "a.mp4");
    qputenv("FAKE_CHILD_STEPS", steps);
    Window w;
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose({dir / "a.mp4"});
    w.press("btn_start");
    // Checked straight after the press, with no waiting: Start has to be off before events are
    // handled again, or a second press could begin another batch.
    QVERIFY(!w.button("btn_start")->isEnabled());
    if (press_stop) {
      // Stop is pressed only after output of the child has been seen. Pressed earlier, it might
      // come before the child exists and test another path.
      QTRY_VERIFY(w.log().contains(QStringLiteral("started")));
      w.press("btn_stop");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.desktop->boxes.empty(), 30000);
    qunsetenv("FAKE_CHILD_STEPS");
    QCOMPARE(w.desktop->boxes[0].title, title);
    QCOMPARE(w.desktop->boxes[0].text, box);
    QVERIFY(w.button("btn_start")->isEnabled());
    // The first line of the box is also written to the log, but the log may trail behind the box,
    // so it is awaited. Log lines keep their order, so once this one is there, those queued before
    // it are there too.
    QTRY_VERIFY(w.log().contains(box.section(QLatin1Char('\n'), 0, 0)));
    QVERIFY2(w.log().contains(line), qUtf8Printable(w.log().right(600)));
    // The command is logged before ffmpeg's options, with the program in the form path_string_form
    // gives it, so the expected text is built with the same function.
    QVERIFY(w.log().contains(QStringLiteral("执行命令：\n") + q(quillmar::path_string_form(FAKE_CHILD)) +
                             QStringLiteral(" -y -loglevel level+verbose -i ")));
  }

  // The task-bar button runs from Start, turns to the error state once a
  // file has failed, and is cleared at the end.
  void taskbarFollowsTheBatch() {
    TempDir dir;
    touch(dir / "a.mp4");
    touch(dir / "b.mp4");
    // Half of each file, told with a line end so it is read before the pause.
    qputenv("FAKE_CHILD_STEPS",
            "out:\\x20\\x20Duration:\\x2000:00:10.00,\\x20start:\\x200\\n "
            "out:frame=1\\x20time=00:00:05.00\\x20speed=1x\\r\\n sleep:800 exit:3");
    Window w;
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose({dir / "a.mp4", dir / "b.mp4"});
    w.press("btn_start");
    QTRY_VERIFY_WITH_TIMEOUT(!w.desktop->boxes.empty(), 30000);
    qunsetenv("FAKE_CHILD_STEPS");
    using State = Taskbar::State;
    // Gives the position of the first recorded call with this state and progress, or -1 when there
    // was none, so that two calls can be compared by order.
    const auto at = [&](State state, int permille) {
      for (std::size_t i = 0; i < w.taskbar.size(); ++i)
        if (w.taskbar[i].state == state && w.taskbar[i].permille == permille) return static_cast<int>(i);
      return -1;
    };
    // Start shows the running batch at once; whether ffmpeg has told its
    // duration by then is a race, so the first state may be either.
    QVERIFY(!w.taskbar.empty());
    QVERIFY(w.taskbar.front().state == State::normal || w.taskbar.front().state == State::busy);
    // Progress is in thousandths of the whole batch. Five of ten seconds of the first of two files
    // is half of a half: 250.
    QVERIFY(at(State::normal, 250) >= 0);
    // The failed first file counts as done, so half of the second gives 500 + 250 = 750, now in
    // the error state. The line before has ruled out -1 for the normal state, so the comparison
    // also fails when the error state was never shown.
    QVERIFY(at(State::error, 750) > at(State::normal, 250));
    QVERIFY(w.taskbar.back().state == State::none);
    QCOMPARE(w.progress_text()->text(), QStringLiteral("已结束：成功 0/2 个文件，失败 2 个：a.mp4、b.mp4"));
  }

  // The row names the running file (its middle elided when long, whole for
  // screen readers), says it is being prepared until ffmpeg's first
  // progress, and goes with the next selection.
  void progressRowNamesTheFileAndClearsOnANewSelection() {
    TempDir dir;
    // 13 characters, 60 times x and 9 more make a name of 82 characters, long enough to be elided,
    // with a beginning and an end that can be recognised on both sides of the cut.
    const QString name = QStringLiteral("VID_20261216_%1_0423.mp4").arg(QString(60, QLatin1Char('x')));
    touch(dir / path_from_qt(name));
    qputenv("FAKE_CHILD_STEPS",
            "sleep:800 out:\\x20\\x20Duration:\\x2000:00:10.00,\\x20start:\\x200\\n "
            "out:frame=1\\x20time=00:00:05.00\\x20speed=1x\\r\\n sleep:800 exit:3");
    Window w;
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose({dir / path_from_qt(name)});
    w.press("btn_start");
    const QLabel* text = w.progress_text();
    const QString preparing = QStringLiteral("第 1/1 个文件 %1：正在准备…，全部 0%").arg(name);
    // The first sleep in the script comes before any duration is told, which leaves time to see
    // this state. The accessible name carries the whole file name, while the visible text is the
    // shortened one.
    QTRY_COMPARE(text->accessibleName(), preparing);
    const QString shown = text->text();
    QVERIFY2(shown.startsWith(QStringLiteral("第 1/1 个文件 VID_2026")), qUtf8Printable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("x_0423.mp4：正在准备…，全部 0%")), qUtf8Printable(shown));
    // One ellipsis belongs to the wording "正在准备…" and the other marks the cut in the name. The
    // length check makes sure that a good part of the name was really left out.
    QVERIFY2(shown.count(QStringLiteral("…")) == 2 && shown.size() < preparing.size() - 20, qUtf8Printable(shown));
    // 5 of 10 seconds is 50%, and with a single file the whole batch stands at the same value.
    QTRY_COMPARE(text->accessibleName(), QStringLiteral("第 1/1 个文件 %1：50%，全部 50%").arg(name));
    QVERIFY(w.wait_finished(30000));
    qunsetenv("FAKE_CHILD_STEPS");
    // The row stays after the end so that the result can be read. isHidden is used because the
    // window is never shown here, and isVisible would be false for any widget in it.
    QVERIFY(!w.progress()->isHidden());

    // Choosing the same file again counts as a new selection and clears the row too.
    w.choose({dir / path_from_qt(name)});
    QVERIFY(w.progress()->isHidden());
    QCOMPARE(text->accessibleName(), QStringLiteral("进度"));
    QTest::qWait(200);
    QVERIFY(w.progress()->isHidden());  // the next tick does not bring it back
  }

  // The log does not wrap and has no scroll bar of its own: a line it cuts
  // off is read whole in a tooltip where the mouse rests on it.
  void longLogLinesReadWholeInATooltip() {
    Window w;
    w.window.resize(1366, 700);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    LogView* log = w.txt();
    // 3 + 300 + 2 characters, far wider than the window at any usual font size, with an ending
    // that can be told from the filling.
    const QString long_line = QStringLiteral("警告：") + QString(300, QChar(0x957f)) + QStringLiteral("结尾");
    log->add_line(QStringLiteral("短的一行"));
    log->add_line(long_line);
    // Finds the line by its text and gives a point at its left end, halfway up the row, in the
    // viewport's coordinates, which cut_line_at and the help event both take.
    const auto middle_of = [&](const QString& text) {
      QTextBlock block = log->document()->begin();
      while (block.isValid() && block.text() != text) block = block.next();
      return log->cursorRect(QTextCursor(block)).center();
    };
    // A line that fits gives an empty string, so no tooltip would only repeat what can already be
    // read.
    QCOMPARE(log->cut_line_at(middle_of(QStringLiteral("短的一行"))), QString());
    const QPoint at = middle_of(long_line);
    QCOMPARE(log->cut_line_at(at), long_line);
    // Sent to the viewport, which is the widget under the mouse in a scrolling text view. The
    // event carries the point twice, relative to the viewport and on the screen.
    QHelpEvent help(QEvent::ToolTip, at, log->viewport()->mapToGlobal(at));
    QApplication::sendEvent(log->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // Looks for the end of the line, the part that the view itself cuts off.
    QVERIFY(QToolTip::text().contains(QStringLiteral("长结尾")));
  }

  // Every label keeps a gap to its entry, the ones laid out in a row with
  // other controls as those of a column.
  void labelsKeepAGapToTheirEntries() {
    Window w;
    w.window.resize(1366, 700);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Counts the labels measured, so the test cannot pass by finding none. Seven is the number of
    // captions with a buddy in labelsNameTheirEntries.
    int labels = 0;
    for (const QLabel* label : w.window.findChildren<QLabel*>()) {
      const QWidget* entry = label->buddy();
      if (!entry || !label->isVisible()) continue;
      ++labels;
      // Measures from where the text ends, not from the edge of the label, which may be wider than
      // its text. A label at x = 20 with 60 pixels of text and an entry at x = 86 has a gap of 6,
      // the least allowed.
      const int text_end =
          label->mapTo(&w.window, QPoint(0, 0)).x() + label->fontMetrics().horizontalAdvance(label->text());
      const int gap = entry->mapTo(&w.window, QPoint(0, 0)).x() - text_end;
      QVERIFY2(gap >= 6, qUtf8Printable(label->text() + QStringLiteral(": %1 px").arg(gap)));
    }
    QVERIFY(labels >= 7);
  }

  // A long summary never widens the window: it is cut at the end with "…"
  // and read whole in its tooltip and by screen readers.
  void progressSummaryFitsTheWindow() {
    TempDir dir;
    std::vector<std::filesystem::path> inputs;
    for (const char* n : {"1", "2", "3"}) {
      inputs.push_back(dir /
                       path_from_qt(QStringLiteral("第%1集_%2.mp4").arg(QLatin1String(n), QString(40, QChar(0x957f)))));
      touch(inputs.back());
    }
    // Failing each file at once is the quickest way to a long summary, as it lists the failed
    // files by name.
    qputenv("FAKE_CHILD_STEPS", "exit:3");
    Window w;
    w.window.resize(1366, 700);
    w.window.show();
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose(inputs);
    w.press("btn_start");
    QVERIFY(w.wait_finished(30000));
    qunsetenv("FAKE_CHILD_STEPS");
    // The cast gives access to shown(), the text as cut for the present width. Here text() stays
    // whole, unlike the file name in the running row, which is already shortened in text().
    auto* text = static_cast<ElidedLabel*>(w.progress_text());
    QTRY_VERIFY(text->text().contains(QStringLiteral("第3集")));
    // A label normally asks for room for its whole text, which would push the window wider. The
    // width must still be the one set above.
    QCOMPARE(w.window.width(), 1366);
    QVERIFY2(text->shown().endsWith(QStringLiteral("…")) && text->shown().size() < text->text().size(),
             qUtf8Printable(text->shown()));
    QCOMPARE(text->toolTip(), text->text());
    QCOMPARE(text->accessibleName(), text->text());
    // Room enough: whole, and no tooltip.
    w.window.resize(4000, 700);
    // Widening the window is enough to bring the whole text back. The cut is worked out anew after
    // the resize, so it is awaited.
    QTRY_COMPARE(text->shown(), text->text());
    QVERIFY(text->toolTip().isEmpty());
  }

  // A batch that ends while the user is in another window asks for
  // attention; one that ends in front of the user does not.
  void attentionWhenTheBatchEndsUnseen_data() {
    QTest::addColumn<bool>("active");
    QTest::newRow("in another window") << false;
    QTest::newRow("in front") << true;
  }

  void attentionWhenTheBatchEndsUnseen() {
    QFETCH(bool, active);
    TempDir dir;
    touch(dir / "a.mp4");
    qputenv("FAKE_CHILD_STEPS", "exit:3");
    Window w;
    // In the other row the window is never shown, so it cannot be the active one when the batch
    // ends.
    if (active) {
      w.window.show();
      w.window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&w.window));
    }
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose({dir / "a.mp4"});
    w.press("btn_start");
    QVERIFY(w.wait_finished(30000));
    qunsetenv("FAKE_CHILD_STEPS");
    // One ask for the whole batch, not merely some, and none when the window was in front.
    QCOMPARE(w.attention_asks, active ? 0 : 1);
  }

  // The system's own task bar takes every state; under Wine, where the
  // taskbar class may do nothing, nothing breaks either.
  void systemTaskbarTakesEveryState() {
    // Uses a bare widget and the real task bar instead of the fixture's record. There is nothing
    // to read back, so the test passes when the calls return; none comes last and takes the
    // progress away again.
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto taskbar = system_taskbar();
    for (const auto state : {Taskbar::State::normal, Taskbar::State::busy, Taskbar::State::error, Taskbar::State::none})
      taskbar->show(window, state, 500);
  }

  // Every control a user reaches carries the name shown beside it.
  void everyControlIsNamedForAssistiveTechnology() {
    Window w;
    w.window.show();
    QStringList named;
    // Walks the tree depth first, parents before children. It is a std::function because the
    // lambda has to call itself by name.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      const QAccessible::Role role = node->role();
      // Only groups and controls that take input are noted. Other nodes, such as labels and
      // containers, are passed through to reach their children.
      if (role == QAccessible::Grouping || role == QAccessible::EditableText || role == QAccessible::List ||
          role == QAccessible::PushButton || role == QAccessible::CheckBox)
        named << QStringLiteral("%1 %2").arg(role, 2, 16, QLatin1Char('0')).arg(node->text(QAccessible::Name));
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&w.window));
    // Builds an expected row in the same form as the walk does, the role as two hexadecimal digits
    // and then the name, so that a mismatch shows both.
    const auto row = [](QAccessible::Role role, const char* name) {
      return QStringLiteral("%1 %2").arg(role, 2, 16, QLatin1Char('0')).arg(QString::fromUtf8(name));
    };
    // The order is that of the tree and the list is complete: a new, missing, moved or unnamed
    // control of these roles fails the comparison, so a change to the layout has to be made here
    // as well.
    const QStringList expected{
        row(QAccessible::Grouping, "输入文件"),
        row(QAccessible::EditableText, "输入来源"),
        row(QAccessible::PushButton, "单文件"),
        row(QAccessible::PushButton, "多选文件"),
        row(QAccessible::PushButton, "选目录"),
        row(QAccessible::PushButton, "清空"),
        row(QAccessible::List, "输入文件"),
        row(QAccessible::Grouping, "基本设置"),
        row(QAccessible::EditableText, "输出目录"),
        row(QAccessible::PushButton, "打开"),
        row(QAccessible::EditableText, "时长(秒)"),
        row(QAccessible::EditableText, "扩展名"),
        row(QAccessible::EditableText, "输出前缀"),
        row(QAccessible::CheckBox, "随机文件名（每片随机 8 位）"),
        row(QAccessible::Grouping, "可选：生成 m3u8"),
        row(QAccessible::CheckBox, "生成 m3u8 播放列表"),
        row(QAccessible::EditableText, "文件名"),
        row(QAccessible::CheckBox, "严格按秒切片（每片精准时长+关键帧对齐+重编码，切片速度较慢，更适合网页HLS）"),
        row(QAccessible::CheckBox, "多码率（自适应）"),
        row(QAccessible::Grouping, "ffmpeg"),
        row(QAccessible::EditableText, "ffmpeg"),
        row(QAccessible::PushButton, "选择"),
        row(QAccessible::PushButton, "开始切片"),
        row(QAccessible::PushButton, "停止"),
        row(QAccessible::PushButton, "打开输出目录"),
        row(QAccessible::PushButton, "清空日志"),
        row(QAccessible::Grouping, "日志"),
        row(QAccessible::EditableText, "日志")};
    QCOMPARE(named, expected);
  }

  // The keyboard goes from control to control, from the summary that holds
  // the focus first to the first button; the scrolling column between them
  // is no stop of its own.
  void tabGoesFromTheSummaryToTheFirstButton() {
    Window w;
    w.window.show();
    // Keyboard focus exists only in an active window, so being exposed is not enough here. The
    // focus may settle a little later, which is why the next check retries.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_COMPARE(QApplication::focusWidget(), w.window.findChild<QWidget*>(QStringLiteral("ent_input_summary")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.button("btn_pick_input"));
  }

  // The input list shows exactly seven rows, whatever the font, on a screen
  // with room for the window (Wine's may be shorter).
  void inputListShowsSevenRows() {
    Window w;
    w.window.resize(980, 760);
    w.window.show();
    std::vector<fs::path> ten;
    ten.reserve(10);
    // The paths need not exist, as the list only shows names and no batch is started. Ten is more
    // than seven, so the list has to leave some rows out of view.
    for (int i = 0; i < 10; ++i) ten.push_back(QStringLiteral("/v/clip%1.mp4").arg(i).toStdString());
    w.choose(ten);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // visualItemRect answers in the viewport's coordinates, so the two rectangles can be compared
    // directly.
    const QRect viewport = w.inputs()->viewport()->rect();
    int whole = 0, partial = 0;
    for (int i = 0; i < w.inputs()->count(); ++i) {
      const QRect item = w.inputs()->visualItemRect(w.inputs()->item(i));
      if (viewport.contains(item))
        ++whole;
      else if (viewport.intersects(item))
        ++partial;
    }
    // Seven whole rows alone would still allow a strip of an eighth below them. Together with no
    // partial row the height has to fit exactly.
    QCOMPARE(whole, 7);
    QCOMPARE(partial, 0);
  }
};

// Supplies main with the QApplication that widgets need. The moc output is included after it
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
