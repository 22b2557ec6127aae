#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QtTest>
#include <functional>

#include "app/progress_row.hpp"
#include "app/window_size.hpp"
#include "base/path_text.hpp"
#include "base/platform.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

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
    // 980 × 760, at least 940 × 700, where the screen has room (the
    // offscreen screen is 800 × 800; window_fit_test tries real ones).
    const WindowSizes fitted = window_sizes(QGuiApplication::primaryScreen()->availableGeometry().size());
    QCOMPARE(w.window.size(), fitted.initial);
    QCOMPARE(w.window.minimumSize(), fitted.minimum);
    QCOMPARE(window_sizes(QSize(1920, 1080)).initial, QSize(980, 760));
    QCOMPARE(window_sizes(QSize(1920, 1080)).minimum, QSize(940, 700));
    QVERIFY(w.gui.proc.get() == nullptr);
    QVERIFY(!w.gui.stop_flag);
    QVERIFY(w.gui.log_queue.take_all().empty());
    QVERIFY(w.gui.selected_inputs.empty());
    QCOMPARE(w.gui.var_input_summary.get(), QStringLiteral("未选择文件"));
    QCOMPARE(w.gui.var_outdir.get(), QStringLiteral("自动输出到每个源文件目录下的 out_slices"));
    QCOMPARE(w.gui.var_seconds.get(), QStringLiteral("10"));
    QCOMPARE(w.gui.var_ext.get(), QStringLiteral("ts"));
    QCOMPARE(w.gui.var_prefix.get(), QString());
    QCOMPARE(w.gui.var_random.get(), false);
    QCOMPARE(w.gui.var_make_m3u8.get(), true);
    QCOMPARE(w.gui.var_playlist_name.get(), QStringLiteral("playlist.m3u8"));
    QCOMPARE(w.gui.var_strict.get(), false);
    QCOMPARE(w.gui.var_ffmpeg.get(), q(ffmpeg_on_path()));
    QCOMPARE(w.gui.lbl_input_count->text(), QStringLiteral("已选 0 个文件"));
    QCOMPARE(w.gui.lst_inputs->count(), 0);
    QVERIFY(w.gui.ent_prefix->isEnabled());
    QVERIFY(w.gui.ent_playlist->isEnabled());
    QVERIFY(w.gui.btn_start->isEnabled());
    QVERIFY(!w.gui.btn_stop->isEnabled());
    QCOMPARE(w.gui.btn_start->text(), QStringLiteral("开始切片"));
    QCOMPARE(w.gui.btn_stop->text(), QStringLiteral("停止"));
    QCOMPARE(w.log(), QString());

    QStringList groups;
    for (auto* g : w.window.findChildren<QGroupBox*>()) groups << g->title();
    QCOMPARE(groups, (QStringList{"输入文件", "基本设置", "可选：生成 m3u8", "ffmpeg", "日志"}));
    for (const char* text : {"单文件", "多选文件", "选目录", "清空", "打开", "选择", "打开输出目录", "清空日志"})
      QVERIFY2(w.button(QString::fromUtf8(text)), text);
    QCOMPARE(w.gui.txt->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!w.gui.txt->isReadOnly());
  }

  void labelsNameTheirEntries() {
    Window w;
    QStringList buddies;
    for (auto* label : w.window.findChildren<QLabel*>())
      if (label->buddy()) buddies << label->text();
    QCOMPARE(buddies, (QStringList{"输入来源", "输出目录", "时长(秒)", "扩展名", "输出前缀", "文件名", "ffmpeg"}));
    QCOMPARE(w.gui.btn_start->accessibleName(), QStringLiteral("开始切片"));
  }

  void togglesGreyOutEntriesAndKeepText() {
    Window w;
    w.gui.var_prefix.set(QStringLiteral("my prefix"));
    w.gui.var_random.set(true);
    QVERIFY(!w.gui.ent_prefix->isEnabled());
    QCOMPARE(w.gui.var_prefix.get(), QStringLiteral("my prefix"));
    w.gui.var_random.set(false);
    QVERIFY(w.gui.ent_prefix->isEnabled());
    QCOMPARE(w.gui.ent_prefix->text(), QStringLiteral("my prefix"));

    w.gui.var_make_m3u8.set(false);
    QVERIFY(!w.gui.ent_playlist->isEnabled());
    QCOMPARE(w.gui.var_playlist_name.get(), QStringLiteral("playlist.m3u8"));
    w.gui.var_make_m3u8.set(true);
    QVERIFY(w.gui.ent_playlist->isEnabled());
  }

  void pumpShowsQueuedLinesInOrderAtTheNextTick() {
    Window w;
    w.gui.log_queue.put("one");
    w.gui.log_queue.put("two\n");
    w.gui.log_queue.put("");
    w.gui.log_queue.put("中文");
    QCOMPARE(w.log(), QString());
    QTRY_COMPARE(w.log(), QStringLiteral("one\ntwo\n\n中文\n"));
    w.gui._log(QStringLiteral("direct"));
    QCOMPARE(w.log(), QStringLiteral("one\ntwo\n\n中文\ndirect\n"));
  }

  void floodIsShownOverSeveralTicksInOrder() {
    Window w;
    constexpr int kLines = 5000;
    for (int n = 0; n < kLines; ++n) w.gui.log_queue.put("line " + std::to_string(n));
    // A tick whose time is spent shows a first part and leaves the rest.
    const std::size_t first = w.gui._drain_log_queue(std::chrono::nanoseconds(0));
    QVERIFY(first > 0 && first < kLines);
    QCOMPARE(w.gui.txt->document()->blockCount(), static_cast<int>(first) + 1);
    w.gui.log_queue.put("queued later");
    // The rest follows at the next ticks, before anything queued later.
    QTRY_COMPARE(w.gui.txt->document()->blockCount(), kLines + 2);
    QTextBlock block = w.gui.txt->document()->begin();
    for (int n = 0; n < kLines; ++n, block = block.next()) QCOMPARE(block.text(), QStringLiteral("line %1").arg(n));
    QCOMPARE(block.text(), QStringLiteral("queued later"));
  }

  void newLinesGoAfterTypedText() {
    Window w;
    w.gui.txt->setPlainText(QStringLiteral("typed"));
    QTextCursor start(w.gui.txt->document());
    w.gui.txt->setTextCursor(start);
    w.gui._log(QStringLiteral("line"));
    QCOMPARE(w.log(), QStringLiteral("typedline\n"));
    QCOMPARE(w.gui.txt->textCursor().position(), 0);
  }

  void clearLogWhileLinesArePending() {
    Window w;
    w.gui._log(QStringLiteral("old"));
    w.gui.log_queue.put("pending");
    w.gui.clear_log();
    QCOMPARE(w.log(), QString());
    QTRY_COMPARE(w.log(), QStringLiteral("pending\n"));
  }

  void singleAndMultiplePicks() {
    TempDir dir;
    const fs::path root = dir.path();
    touch(root / "a.mp4");
    touch(root / "b.mkv");
    Window w;

    w.desktop->files_answers.push_back({q(root / "b.mkv"), q(root / "a.mp4"), q(root / "B.MKV")});
    w.gui.pick_inputs();
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择多个视频文件"));
    QCOMPARE(w.desktop->dialogs.back().filters.size(), size_t(2));
    QCOMPARE(w.desktop->dialogs.back().filters[0].label, QStringLiteral("Video"));
    QCOMPARE(w.desktop->dialogs.back().filters[1].label, QStringLiteral("All"));
    QCOMPARE(list_rows(w.gui.lst_inputs), (QStringList{q(root / "b.mkv"), q(root / "a.mp4")}));
    QCOMPARE(w.gui.var_input_summary.get(), QStringLiteral("已选择 2 个文件"));
    QCOMPARE(w.gui.lbl_input_count->text(), QStringLiteral("已选 2 个文件"));
    QCOMPARE(w.gui.var_outdir.get(), QStringLiteral("多个目录：分别输出到各自目录下的 out_slices\\文件名"));

    w.desktop->file_answers.push_back(std::nullopt);
    w.gui.pick_input();
    QCOMPARE(w.gui.selected_inputs.size(), size_t(2));

    w.desktop->file_answers.push_back(q(root / "a.mp4"));
    w.gui.pick_input();
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择视频文件"));
    QCOMPARE(list_rows(w.gui.lst_inputs), QStringList{q(root / "a.mp4")});
    QCOMPARE(w.gui.var_input_summary.get(), q(root / "a.mp4"));
    QCOMPARE(w.gui.var_outdir.get(), q(root / "out_slices"));

    w.gui.clear_inputs();
    QCOMPARE(w.gui.var_input_summary.get(), QStringLiteral("未选择文件"));
    QCOMPARE(w.gui.lbl_input_count->text(), QStringLiteral("已选 0 个文件"));
    QCOMPARE(w.gui.var_outdir.get(), QStringLiteral("自动输出到每个源文件目录下的 out_slices"));
    QCOMPARE(w.log(), QString());
  }

  void folderWithoutVideosLeavesEverythingAlone() {
    TempDir dir;
    const fs::path root = dir.path();
    touch(root / "keep.mp4");
    touch(root / "empty" / "sub" / "deep.mp4");
    Window w;
    w.desktop->file_answers.push_back(q(root / "keep.mp4"));
    w.gui.pick_input();
    w.desktop->folder_answers.push_back(q(root / "empty"));
    w.gui.pick_input_dir();
    QCOMPARE(w.desktop->boxes.size(), size_t(1));
    QCOMPARE(w.desktop->boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(w.desktop->boxes[0].text, QStringLiteral("所选目录下没有找到可切片的视频文件。"));
    QCOMPARE(list_rows(w.gui.lst_inputs), QStringList{q(root / "keep.mp4")});
    QCOMPARE(w.log(), QString());

    w.desktop->folder_answers.push_back(q(root / "missing"));
    w.gui.pick_input_dir();
    QCOMPARE(w.desktop->boxes.size(), size_t(1));
    QCOMPARE(w.gui.selected_inputs.size(), size_t(1));
  }

  void validationChecksInOrder_data() {
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("box");
    const QString duration = QStringLiteral("切片时长必须是大于 0 的数字，例如 10。");
    const QString extension = QStringLiteral("扩展名不能为空，例如 ts。");
    QTest::newRow("spaces") << " 2.5 "
                            << "ts"
                            << "";
    QTest::newRow(".5") << ".5"
                        << "ts"
                        << "";
    QTest::newRow("5.") << "5."
                        << "ts"
                        << "";
    QTest::newRow("zero") << "0"
                          << "ts" << duration;
    QTest::newRow("negative") << "-3"
                              << "ts" << duration;
    QTest::newRow("word") << "abc"
                          << "ts" << duration;
    QTest::newRow("dot") << "."
                         << "ts" << duration;
    QTest::newRow("empty") << ""
                           << "ts" << duration;
    QTest::newRow("tiny") << "1e-400"
                          << "ts" << duration;
    QTest::newRow("huge") << "1e400"
                          << "ts" << duration;
    QTest::newRow("inf") << "inf"
                         << "ts" << duration;
    QTest::newRow("ext dots") << "10"
                              << "..ts"
                              << "";
    QTest::newRow("ext dot") << "10"
                             << "." << extension;
    QTest::newRow("ext blank") << "10"
                               << " \u3000" << extension;
    QTest::newRow("duration first") << "x"
                                    << "" << duration;
  }

  void validationChecksInOrder() {
    QFETCH(QString, seconds);
    QFETCH(QString, ext);
    QFETCH(QString, box);
    TempDir dir;
    const fs::path root = dir.path();
    touch(root / "a.mp4");
    Window w;
    w.gui._set_inputs({root / "a.mp4"});
    w.gui.var_seconds.set(seconds);
    w.gui.var_ext.set(ext);
    const auto payload = w.gui._validate();
    if (box.isEmpty()) {
      QVERIFY(payload.has_value());
      QCOMPARE(payload->ext, std::string("ts"));
      QVERIFY(w.desktop->boxes.empty());
    } else {
      QVERIFY(!payload.has_value());
      QCOMPARE(w.desktop->boxes.size(), size_t(1));
      QCOMPARE(w.desktop->boxes[0].kind, QStringLiteral("error"));
      QCOMPARE(w.desktop->boxes[0].title, QStringLiteral("错误"));
      QCOMPARE(w.desktop->boxes[0].text, box);
    }
  }

  void validationOfSelectionToolAndPlaylist() {
    TempDir dir;
    const fs::path root = dir.path();
    touch(root / "a.mp4");
    touch(root / "b.mp4");
    Window w;
    QVERIFY(!w.gui._validate());
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("请先选择至少一个视频文件。"));

    w.gui._set_inputs({root / "a.mp4", root / "b.mp4"});
    fs::remove(root / "b.mp4");
    QVERIFY(!w.gui._validate());
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("以下文件不存在，请重新选择：\n") + q(root / "b.mp4"));
    touch(root / "b.mp4");

    // A field pointing nowhere falls back to PATH and keeps its text.
    w.gui.var_ffmpeg.set(QStringLiteral("/nowhere/ffmpeg"));
    w.gui.var_playlist_name.set(QStringLiteral("list"));
    w.gui.var_prefix.set(QStringLiteral(" P "));
    w.gui.var_random.set(true);
    w.gui.var_strict.set(true);
    auto payload = w.gui._validate();
    QVERIFY(payload);
    QCOMPARE(payload->ffmpeg, ffmpeg_on_path());
    QCOMPARE(w.gui.var_ffmpeg.get(), QStringLiteral("/nowhere/ffmpeg"));
    QCOMPARE(w.gui.var_playlist_name.get(), QStringLiteral("list.m3u8"));
    QCOMPARE(payload->tasks.size(), size_t(2));
    QCOMPARE(payload->tasks[0].prefix, std::string("P_a"));
    QCOMPARE(payload->tasks[0].playlist_name, std::string("list.m3u8"));
    QVERIFY(payload->strict && payload->random_mode && payload->make_m3u8);
    QCOMPARE(payload->seconds, 10.0);

    w.gui.var_make_m3u8.set(false);
    w.gui.var_playlist_name.set(QStringLiteral("other"));
    payload = w.gui._validate();
    QCOMPARE(w.gui.var_playlist_name.get(), QStringLiteral("other"));
    QVERIFY(payload->tasks[0].playlist_name.empty());

    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    QVERIFY(!w.gui._validate());
    qputenv("PATH", saved);
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("找不到 ffmpeg，请先配置后再试。"));
  }

  void missingFfmpegAtStartUpIsLogged() {
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    Window w;
    qputenv("PATH", saved);
    QCOMPARE(w.gui.var_ffmpeg.get(), QString());
    QCOMPARE(w.log(), QStringLiteral("未检测到 ffmpeg，请把 ffmpeg.exe 放到脚本同目录、加入 PATH，或手动选择路径。\n"));

    w.desktop->file_answers.push_back(QStringLiteral("/opt/ffmpeg"));
    w.gui.pick_ffmpeg();
    QCOMPARE(w.desktop->dialogs.back().title, QStringLiteral("选择 ffmpeg"));
    const bool windows = quillmar::host_platform == quillmar::Platform::windows;
    QCOMPARE(w.desktop->dialogs.back().filters[0].label,
             windows ? QStringLiteral("Executable") : QStringLiteral("All"));
    QCOMPARE(w.gui.var_ffmpeg.get(), QStringLiteral("/opt/ffmpeg"));
  }

  void openOutdir() {
    TempDir dir;
    const fs::path root = dir.path();
    touch(root / "a.mp4");
    touch(root / "b.mp4");
    Window w;
    w.gui.open_outdir();
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("提示"));
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("请先选择要切片的文件。"));

    w.gui._set_inputs({root / "a.mp4"});
    w.gui.open_outdir();
    QCOMPARE(w.desktop->shown_folders.back(), root / "out_slices");
    QVERIFY(fs::is_directory(root / "out_slices"));
    QCOMPARE(w.log(), QString());

    w.gui._set_inputs({root / "a.mp4", root / "b.mp4"});
    w.desktop->show_folder_error = QStringLiteral("No such file or directory: xdg-open");
    w.gui.open_outdir();
    QVERIFY(fs::is_directory(root / "out_slices" / "a"));
    QCOMPARE(w.desktop->boxes.back().kind, QStringLiteral("error"));
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("无法打开目录：No such file or directory: xdg-open"));
    QCOMPARE(w.log(), QStringLiteral("已打开第一个输出目录：%1。其余文件会输出到各自的文件名子目录中。\n")
                          .arg(q(root / "out_slices" / "a")));
  }

  // A whole batch through the window with the fake child standing in for
  // ffmpeg: output reaches the log, exit codes and Stop reach the box.
  void batchWithTheFakeChild_data() {
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<bool>("press_stop");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("line");
    QTest::newRow("ok") << QByteArray("out:frame=1\\r out:frame=2\\r\\n mimic") << false << "完成"
                        << "批量完成：共成功处理 1 个文件。"
                        << "frame=1\nframe=2\n";
    QTest::newRow("exit code") << QByteArray("exit:3") << false << "结束"
                               << "批量完成：成功 0 个，失败 1 个。\n请查看日志。"
                               << "失败：ffmpeg 退出码 3\n";
    QTest::newRow("stop") << QByteArray("out:started\\n sleep:60000") << true << "结束"
                          << "任务已停止，已完成 0 / 1 个文件。\n请查看日志。"
                          << "当前任务已停止。\n";
#ifndef _WIN32
    // A child that ignores SIGTERM is killed a few seconds later.
    QTest::newRow("stop ignored") << QByteArray("ignore-term out:started\\n sleep:60000") << true << "结束"
                                  << "任务已停止，已完成 0 / 1 个文件。\n请查看日志。"
                                  << "ffmpeg 在 3 秒内没有退出，已强制结束。\n";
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
    w.gui.var_ffmpeg.set(QStringLiteral(FAKE_CHILD));
    w.gui._set_inputs({dir / "a.mp4"});
    w.gui.start();
    QVERIFY(!w.gui.btn_start->isEnabled());
    if (press_stop) {
      QTRY_VERIFY(w.log().contains(QStringLiteral("started")));
      w.gui.stop();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.desktop->boxes.empty(), 30000);
    qunsetenv("FAKE_CHILD_STEPS");
    QCOMPARE(w.desktop->boxes[0].title, title);
    QCOMPARE(w.desktop->boxes[0].text, box);
    QVERIFY(w.gui.btn_start->isEnabled());
    QTRY_VERIFY(w.log().contains(box.section(QLatin1Char('\n'), 0, 0)));
    QVERIFY2(w.log().contains(line), qUtf8Printable(w.log().right(600)));
    QVERIFY(w.log().contains(QStringLiteral("执行命令：\n") + q(quillmar::path_string_form(FAKE_CHILD)) +
                             QStringLiteral(" -y -i ")));
  }

  // The task-bar button runs normal, turns to the error state once a file
  // has failed, and is cleared at the end.
  void taskbarFollowsTheBatch() {
    TempDir dir;
    touch(dir / "a.mp4");
    touch(dir / "b.mp4");
    // Half of each file, told with a line end so it is read before the pause.
    qputenv("FAKE_CHILD_STEPS",
            "out:\\x20\\x20Duration:\\x2000:00:10.00,\\x20start:\\x200\\n "
            "out:frame=1\\x20time=00:00:05.00\\x20speed=1x\\r\\n sleep:400 exit:3");
    Window w;
    w.gui.var_ffmpeg.set(QStringLiteral(FAKE_CHILD));
    w.gui._set_inputs({dir / "a.mp4", dir / "b.mp4"});
    w.gui.start();
    QTRY_VERIFY_WITH_TIMEOUT(!w.desktop->boxes.empty(), 30000);
    qunsetenv("FAKE_CHILD_STEPS");
    using State = Taskbar::State;
    const auto at = [&](State state, int permille) {
      for (std::size_t i = 0; i < w.taskbar.size(); ++i)
        if (w.taskbar[i].state == state && w.taskbar[i].permille == permille) return static_cast<int>(i);
      return -1;
    };
    QVERIFY(at(State::normal, 0) == 0);
    QVERIFY(at(State::normal, 250) > 0);
    QVERIFY(at(State::error, 750) > at(State::normal, 250));
    QVERIFY(w.taskbar.back().state == State::none);
    QCOMPARE(w.gui.progress_row->text()->text(), QStringLiteral("已结束：成功 0/2 个文件，失败 2 个：a.mp4、b.mp4"));
  }

  // The system's own task bar takes every state; under Wine, where the
  // taskbar class may do nothing, nothing breaks either.
  void systemTaskbarTakesEveryState() {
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
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      const QAccessible::Role role = node->role();
      if (role == QAccessible::Grouping || role == QAccessible::EditableText || role == QAccessible::List ||
          role == QAccessible::PushButton || role == QAccessible::CheckBox)
        named << QStringLiteral("%1 %2").arg(role, 2, 16, QLatin1Char('0')).arg(node->text(QAccessible::Name));
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&w.window));
    const auto row = [](QAccessible::Role role, const char* name) {
      return QStringLiteral("%1 %2").arg(role, 2, 16, QLatin1Char('0')).arg(QString::fromUtf8(name));
    };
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

  // The input list shows exactly seven rows, whatever the font.
  void inputListShowsSevenRows() {
    Window w;
    w.window.show();
    std::vector<fs::path> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(QStringLiteral("/v/clip%1.mp4").arg(i).toStdString());
    w.gui._set_inputs(ten);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QRect viewport = w.gui.lst_inputs->viewport()->rect();
    int whole = 0, partial = 0;
    for (int i = 0; i < w.gui.lst_inputs->count(); ++i) {
      const QRect item = w.gui.lst_inputs->visualItemRect(w.gui.lst_inputs->item(i));
      if (viewport.contains(item))
        ++whole;
      else if (viewport.intersects(item))
        ++partial;
    }
    QCOMPARE(whole, 7);
    QCOMPARE(partial, 0);
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
