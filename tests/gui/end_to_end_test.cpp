// Slices real generated clips with the real ffmpeg through the window.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <fstream>
#include <sstream>

#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "base/os/folder_lock.hpp"
#include "base/os/process.hpp"
#include "base/path_text.hpp"
#include "gui/clips.hpp"
#include "gui/processes.hpp"
#include "gui/recording_taskbar.hpp"
#include "gui/window_fixture.hpp"
#include "support/random_name.hpp"

namespace fs = std::filesystem;

namespace {

// Every value the progress bar takes, with the status text beside it then.
struct BarRecord {
  // The text is read inside the signal, so a value is paired with whatever the label shows at that
  // instant. The per-file checks in progressFollowsAStrictBatch() depend on the label already
  // naming the file whose share moves the bar.
  std::vector<std::pair<int, QString>> values;
  // The connection captures this, so a record must not be copied or moved and has to exist for as
  // long as the bar changes.
  explicit BarRecord(Window& w) {
    QObject::connect(w.progress_bar(), &QProgressBar::valueChanged, w.progress_bar(),
                     [this, &w](int value) { values.emplace_back(value, w.progress_text()->text()); });
  }
};

// A file that cannot be opened gives an empty list rather than an error, so callers check for
// content before they use front() or back().
std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// In an m3u8 file, lines starting with "#" are tags or comments and the rest are URIs. For a
// multi-rate playlist the result is therefore the list of variant playlists, not segments.
std::vector<std::string> segment_lines(const fs::path& playlist) {
  std::vector<std::string> segments;
  for (const auto& line : lines_of(playlist))
    if (!line.empty() && line[0] != '#') segments.push_back(line);
  return segments;
}

// nk=1 and nw=1 drop the keys and section wrappers, which leaves bare values. The result is empty
// when the run could not be captured; ffprobe's exit code is not examined.
std::string probe(const fs::path& file, const std::string& entries) {
  auto run = quillmar::run_captured({FFPROBE_PROGRAM, "-v", "error", "-show_entries", entries, "-of",
                                     "default=nk=1:nw=1", quillmar::path_bytes(file)});
  return run ? run->out : std::string();
}

// Asks for the first video stream's duration, not the container's, because the audio may end at
// another time. A run that could not be captured gives -1, which no tolerance check accepts;
// output that is not a number makes std::stod throw.
double video_duration_of(const fs::path& file) {
  auto run = quillmar::run_captured({FFPROBE_PROGRAM, "-v", "error", "-select_streams", "v:0", "-show_entries",
                                     "stream=duration", "-of", "default=nk=1:nw=1", quillmar::path_bytes(file)});
  return run ? std::stod(run->out) : -1;
}

// The files a run left, without the folder's lock file.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != quillmar::FolderLock::FILE_NAME) names.push_back(quillmar::file_name_bytes(e.path()));
  // Directory iteration has no defined order, so the names are sorted to be comparable with
  // literal lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

  Clips clips;
  // Filled once by initTestCase() and then only copied from by stage(). They last 12, 12, 240 and
  // 60 seconds; the long one gives a test time to press Stop while ffmpeg is still encoding.
  fs::path with_audio, without_audio, long_clip, minute_clip;

  // A fresh folder holding copies of the named clips.
  fs::path stage(const std::vector<std::pair<fs::path, fs::path>>& copies) {
    // The counter lives across tests, so each call gets a folder of its own (case1, case2, ...)
    // and no test finds another's out_slices.
    static int counter = 0;
    fs::path folder = clips.root / ("case" + std::to_string(++counter));
    fs::create_directories(folder);
    // Each pair is source, then name inside the folder. An empty source makes a zero-byte file,
    // used as a broken input or as a stale playlist.
    for (const auto& [from, to] : copies) {
      // The target name may hold subfolders, as in "out_slices/v_1.ts", and copying does not
      // create them.
      fs::create_directories((folder / to).parent_path());
      if (from.empty())
        std::ofstream(folder / to) << "";
      else
        fs::copy_file(from, folder / to);
    }
    return folder;
  }

 private slots:
  // Qt Test calls this before the other slots and skips them if it fails. PATH is replaced, not
  // extended, so a bare program name is looked up in ffmpeg's own folder alone.
  void initTestCase() {
    ::setenv("PATH", fs::path(FFMPEG_PROGRAM).parent_path().c_str(), 1);
    with_audio = clips.with_audio("audio.mp4");
    without_audio = clips.without_audio("silent.mp4");
    long_clip = clips.with_audio("long.mp4", 240);
    minute_clip = clips.with_audio("minute.mp4", 60);
    // make() reports failure only as an empty path, and stage() would turn that into a zero-byte
    // input, so it has to be caught here.
    QVERIFY(!with_audio.empty() && !without_audio.empty() && !long_clip.empty() && !minute_clip.empty());
  }

  // With the default 10 seconds, a 12-second clip gives two segments, 0 to 10 and 10 to 12. A
  // single input writes straight into out_slices, while a batch gets a subfolder per file.
  void defaultsOnOneClip() {
    const fs::path folder = stage({{with_audio, "a.mp4"}});
    Window w;
    w.choose({folder / "a.mp4"});
    QVERIFY(w.run(BATCH_TIMEOUT_MS));

    const fs::path out = folder / "out_slices";
    QCOMPARE(segment_lines(out / "playlist.m3u8"), (std::vector<std::string>{"a_00000.ts", "a_00001.ts"}));
    QVERIFY(fs::exists(out / "a_00000.ts") && fs::exists(out / "a_00001.ts"));
    // The end tag marks the playlist as complete; without it a player would treat the video as a
    // live stream. The segment comparison above has already shown that the file is not empty.
    QVERIFY(lines_of(out / "playlist.m3u8").back() == "#EXT-X-ENDLIST");
    QCOMPARE(w.desktop->boxes.back().kind, QStringLiteral("information"));
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
    QCOMPARE(w.desktop->boxes.back().text, done_summary(1));
    // Log text may still be arriving when the box is up. Waiting for the closing summary first
    // means the copy taken next holds the whole run.
    QTRY_VERIFY(w.log().contains(done_summary(1)));
    const QString log = w.log();
    const QString dir = QString::fromStdString(out.string());
    QVERIFY(log.startsWith(QString(96, '=') +
                           "\n准备开始切片，共 1 个文件\n默认输出目录：每个源文件目录下的 out_slices\n"
                           "切片时长：10.0 秒\n输出扩展名：ts\n生成 m3u8：是\n严格切片：否\n随机文件名：否\n" +
                           QString(96, '=') + "\n"));
    QVERIFY(log.contains("\n" + QString(96, '-') + "\n[1/1] 开始处理：a.mp4\n"));
    // The map argument is quoted because "?" is a shell wildcard. To ffmpeg it makes the audio
    // optional, so a silent clip still slices, and the capital V leaves out cover pictures.
    QVERIFY(log.contains("播放列表：playlist.m3u8\n执行命令：\n" FFMPEG_PROGRAM " -y -loglevel level+verbose -i " +
                         QString::fromStdString((folder / "a.mp4").string()) +
                         " -map 0:V:0 -map '0:a:0?' -dn -sn -c:v copy -c:a copy -f hls -hls_time 10.0"));
    QVERIFY(log.contains("完成：切片已保存到 " + dir + "\nm3u8：playlist.m3u8\n"));
    QVERIFY(!w.button("btn_stop")->isEnabled());
  }

  void middleInputCorrupt() {
    // The second input is zero bytes long. A failure must not end the batch, so the third has to
    // be sliced as well; having no sound, it also exercises the optional audio map.
    const fs::path folder = stage({{with_audio, "one.mp4"}, {{}, "two.mp4"}, {without_audio, "three.mp4"}});
    Window w;
    w.choose({folder / "one.mp4", folder / "two.mp4", folder / "three.mp4"});
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("结束"));
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("批量完成：成功 2 个，失败 1 个。\n请查看日志。"));
    QTRY_VERIFY(w.log().contains(QStringLiteral("失败文件：two.mp4")));
    QVERIFY(w.log().contains(QStringLiteral("失败：ffmpeg 退出码 ")));
    // In a batch each file's output sits in a subfolder named after its stem, which keeps the
    // equally named playlists apart.
    QCOMPARE(segment_lines(folder / "out_slices" / "one" / "playlist.m3u8").size(), size_t(2));
    QCOMPARE(segment_lines(folder / "out_slices" / "three" / "playlist.m3u8").size(), size_t(2));
  }

  void strictModeCutsExactly() {
    const fs::path folder = stage({{with_audio, "s.mp4"}});
    Window w;
    w.choose({folder / "s.mp4"});
    w.set("chk_strict", true);
    w.type("ent_seconds", QStringLiteral("3"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    // The key-frame distance is frame rate times segment length: 25 × 3 = 75. Setting the minimum
    // to the same number rules out extra key frames in between.
    QTRY_VERIFY(w.log().contains(QStringLiteral("-g 75 -keyint_min 75")));
    const auto segments = segment_lines(folder / "out_slices" / "playlist.m3u8");
    QCOMPARE(segments.size(), size_t(4));
    // The last segment holds whatever remains, so it is not measured. The tolerance of 0.04 s is
    // one frame at 25 fps. Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would
    // have on an empty list.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i)
      QVERIFY2(std::abs(video_duration_of(folder / "out_slices" / segments[i]) - 3.0) <= 0.04, segments[i].c_str());
  }

  // The ladder is offered only while strict slicing and the playlist are
  // on; clicked, one run makes a rung per size that fits, listed by the
  // task's playlist, and a picture too small for two rungs is refused.
  void ladderFromTheWindow() {
    // The 640×360 picture has room for the 360p and 234p rungs. No key-frame distance is set,
    // since strict slicing encodes the picture again.
    const fs::path wide = clips.make("wide.mp4",
                                     "-f lavfi -i testsrc2=size=640x360:rate=25:duration=6 -f lavfi -i "
                                     "sine=frequency=440:duration=6",
                                     "-c:v libx264 -preset ultrafast -c:a aac -shortest");
    QVERIFY(!wide.empty());
    const fs::path folder = stage({{wide, "wide.mp4"}, {with_audio, "small.mp4"}});
    Window w;
    // On the box itself, where a user clicks.
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
    QCheckBox* ladder = w.check("chk_ladder");
    QCOMPARE(ladder->text(), QStringLiteral("多码率（自适应）"));
    QVERIFY(!ladder->isEnabled());
    click(w.check("chk_strict"));
    QVERIFY(ladder->isEnabled());
    click(ladder);
    QVERIFY(ladder->isChecked());
    // Taking the playlist away must clear the tick as well as grey out the box, or a hidden choice
    // would remain.
    click(w.check("chk_make_m3u8"));
    QVERIFY(!ladder->isEnabled() && !ladder->isChecked());
    // Turning the playlist back on enables the ladder box but does not restore its tick. The next
    // click would otherwise switch it off, and the check after it would fail.
    click(w.check("chk_make_m3u8"));
    click(ladder);
    QVERIFY(ladder->isChecked());

    // One input fits two rungs and the other, 320×240, has room only for 234p, so a single batch
    // shows both the success and the refusal.
    w.choose({folder / "wide.mp4", folder / "small.mp4"});
    w.type("ent_seconds", QStringLiteral("2"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
    const QString log = w.log();
    QVERIFY(log.contains(QStringLiteral("随机文件名：否\n多码率（自适应）：自动（不超过源画面，最多 5 档）\n")));
    QVERIFY(log.contains(QStringLiteral("多码率（自适应）：360p（640×360，365 kb/s）、234p（416×234，145 kb/s），")));
    QVERIFY(log.contains(QStringLiteral("源视频画面为 320×240，只有 234p 一档不超过它，多码率至少需要两档")));
    QCOMPARE(w.desktop->boxes.back().text, QStringLiteral("批量完成：成功 1 个，失败 1 个。\n请查看日志。"));
    // The top playlist names one playlist per rung, largest first. Each of those lists the
    // segments: 6 seconds at 2 seconds each makes 3.
    const std::vector<std::string> variants = segment_lines(folder / "out_slices" / "wide" / "playlist.m3u8");
    QCOMPARE(variants, (std::vector<std::string>{"playlist_360p.m3u8", "playlist_234p.m3u8"}));
    QCOMPARE(segment_lines(folder / "out_slices" / "wide" / "playlist_234p.m3u8").size(), size_t(3));
  }

  // Stop during a ladder ends its one ffmpeg and deletes every rung's
  // playlist, which would pass for the whole video; the segments stay.
  void stopDuringALadder() {
    const fs::path wide = clips.make("wide_long.mp4",
                                     "-f lavfi -i testsrc2=size=640x360:rate=25:duration=120 -f lavfi -i "
                                     "sine=frequency=440:duration=120",
                                     "-c:v libx264 -preset ultrafast -c:a aac -shortest");
    QVERIFY(!wide.empty());
    const fs::path folder = stage({{wide, "w.mp4"}});
    const fs::path out = folder / "out_slices";
    Window w;
    w.choose({folder / "w.mp4"});
    w.set("chk_strict", true);
    w.set("chk_ladder", true);
    w.type("ent_seconds", QStringLiteral("1"));
    w.press("btn_start");
    // ffmpeg writes a rung's playlist once a segment is complete, so waiting for the file ensures
    // that Stop has both a playlist to delete and segments to keep.
    QVERIFY(QTest::qWaitFor([&] { return fs::exists(out / "playlist_234p.m3u8"); }, BATCH_TIMEOUT_MS));
    w.press("btn_stop");
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, stopped_box(0, 1));
    // Temporary files count too: ffmpeg writes a playlist under a .tmp name and renames it, so a
    // stop between the two steps could leave one behind.
    std::vector<std::string> playlists;
    for (const std::string& name : names_in(out))
      if (name.ends_with(".m3u8") || name.ends_with(".tmp")) playlists.push_back(name);
    QCOMPARE(playlists, std::vector<std::string>{});
    QVERIFY(fs::exists(out / "w_360p_00000.ts") && fs::exists(out / "w_234p_00000.ts"));
  }

  void playlistOffWithMp4Extension() {
    const fs::path folder = stage({{with_audio, "p.mp4"}});
    Window w;
    w.choose({folder / "p.mp4"});
    w.set("chk_make_m3u8", false);
    // The extension is typed with its dot, yet the names must come out with a single one,
    // p_00000.mp4. Comparing the full listing also proves that no playlist was written.
    w.type("ent_ext", QStringLiteral(".mp4"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(names_in(folder / "out_slices"), (std::vector<std::string>{"p_00000.mp4", "p_00001.mp4"}));
    // The data matches the name: MP4, not MPEG-TS.
    QVERIFY(probe(folder / "out_slices" / "p_00000.mp4", "format=format_name").find("mov,mp4") == 0);
    // A missing line proves nothing while the log is still filling, so the summary is awaited
    // before the negative check.
    QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
    QVERIFY(!w.log().contains(QStringLiteral("\nm3u8：")));
  }

  void randomNames() {
    const fs::path folder = stage({{with_audio, "r.mp4"}});
    Window w;
    w.choose({folder / "r.mp4"});
    w.set("chk_random", true);
    w.type("ent_seconds", QStringLiteral("4"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    const fs::path out = folder / "out_slices";
    const auto segments = segment_lines(out / "playlist.m3u8");
    // 12 seconds at 4 seconds each gives 3 segments.
    QCOMPARE(segments.size(), size_t(3));
    for (const auto& name : segments) {
      QVERIFY2(is_random_name(name, ".ts"), name.c_str());
      QVERIFY(fs::exists(out / name));
    }
    // Three segments plus the playlist. A fifth file would mean that a segment was left under its
    // old name or copied instead of renamed.
    QCOMPARE(names_in(out).size(), size_t(4));
    // The playlist is rewritten with the new names, and its header has to remain the first line
    // for players to accept it.
    const auto lines = lines_of(out / "playlist.m3u8");
    QCOMPARE(lines.front(), std::string("#EXTM3U"));
    QTRY_VERIFY(w.log().contains(
        QStringLiteral("开始随机化切片文件名...\n更新 m3u8 文件中的切片引用...\n随机文件名处理完成。\n")));
  }

  void stopDuringAStrictEncode() {
    const fs::path folder = stage({{long_clip, "long.mp4"}, {with_audio, "next.mp4"}});
    Window w;
    w.choose({folder / "long.mp4", folder / "next.mp4"});
    w.set("chk_strict", true);
    w.press("btn_start");
    // ffmpeg is running once it tells how far it has come.
    QVERIFY(QTest::qWaitFor([&] { return w.progress_bar()->value() > 0; }, BATCH_TIMEOUT_MS));
    w.press("btn_stop");
    // Between the press and the end of the batch both buttons are off: a second Stop has nothing
    // to do, and a new Start would overlap the run that is ending.
    QVERIFY(!w.button("btn_stop")->isEnabled());
    QVERIFY(!w.button("btn_start")->isEnabled());
    QVERIFY(w.wait_finished(BATCH_TIMEOUT_MS));
    QVERIFY(w.button("btn_start")->isEnabled());
    QCOMPARE(w.desktop->boxes.back().text, stopped_box(0, 2));
    // The stopped file's segments stay, but no playlist passes them off as
    // the whole video; the log says how far they reach.
    QTRY_VERIFY(w.log().contains(QStringLiteral("\n\n") + stopped_summary(0, 2) + u'\n'));
    // The point reached depends on the machine's speed, so only its form is matched; 240 is the
    // clip's full length.
    static const QRegularExpression PARTIAL(QStringLiteral(
        "当前任务已停止。\n已停止的文件只切到 [0-9.]+ / 240 秒，切片不完整；已删除它的播放列表 playlist.m3u8，"
        "以免被当作完整的视频。\n\n任务已停止"));
    QVERIFY2(w.log().contains(PARTIAL), qUtf8Printable(w.log().right(400)));
    QVERIFY(!fs::exists(folder / "out_slices" / "long" / "playlist.m3u8"));
    QVERIFY(fs::exists(folder / "out_slices" / "long" / "long_00000.ts"));
    QVERIFY(w.log().contains(QStringLiteral("正在停止当前 ffmpeg 任务...")));
    // Stop applies to the batch, not just to the current file, so the second job must not even be
    // announced.
    QVERIFY(!w.log().contains(QStringLiteral("[2/2]")));
  }

  // Many users' ffmpeg is a wrapper that runs the real one as its child and
  // ignores SIGTERM itself. Stop ends both: the box comes, and no process
  // of this run is left.
  void stopEndsAWrappedFfmpeg() {
    const fs::path folder = stage({{long_clip, "long.mp4"}});
    // The script lies in the staged folder so that its own command line contains the folder's
    // path. The real ffmpeg is found the same way, through its input and output paths.
    const fs::path wrapper = folder / "ffmpeg";
    // The line after ffmpeg makes the shell stay as its parent and pass on the exit code, instead
    // of being replaced by it. The temporary stream closes at the end of the statement, so the
    // script is complete before it is run.
    std::ofstream(wrapper) << "#!/bin/sh\ntrap '' TERM\n" << FFMPEG_PROGRAM << " \"$@\"\nexit $?\n";
    fs::permissions(wrapper, fs::perms::owner_all);
    // Every process whose command line names this folder.
    const auto running = [&] { return processes_naming(folder.string()); };
    Window w;
    w.type("ent_ffmpeg", QString::fromStdString(wrapper.string()));
    w.choose({folder / "long.mp4"});
    w.set("chk_strict", true);
    w.press("btn_start");
    QVERIFY(QTest::qWaitFor([&] { return w.progress_bar()->value() > 0; }, BATCH_TIMEOUT_MS));
    // Exactly two must be running before Stop, otherwise an empty list later would not show that
    // both had been ended.
    QCOMPARE(running().size(), std::size_t{2});  // the wrapper and ffmpeg
    w.press("btn_stop");
    const bool ended = QTest::qWaitFor([&] { return running().empty(); }, 10000);
    // A failing QVERIFY leaves the function at once, so leftovers are killed before the result is
    // checked. The result was stored first, so this cleanup cannot turn a failure into a pass.
    for (const int pid : running()) ::kill(pid, SIGKILL);
    QVERIFY(ended);
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, 10000));
    QCOMPARE(w.desktop->boxes.back().text, stopped_box(0, 1));
  }

  // Three one-minute clips, re-encoded: the bar only rises, each file's
  // share fills its third of it, and it ends full; the task-bar button
  // follows and is cleared at the end. The next Start begins from nothing.
  void progressFollowsAStrictBatch() {
    const fs::path folder = stage({{minute_clip, "a.mp4"}, {minute_clip, "b.mp4"}, {minute_clip, "c.mp4"}});
    Window w;
    QVERIFY(!w.progress()->isVisible());
    w.window.show();
    // A child of a hidden window is never visible, so the check before show() alone would pass
    // whatever the row's own state. Only this one shows that the row stays hidden until a batch
    // starts.
    QVERIFY(!w.progress()->isVisible());
    w.choose({folder / "a.mp4", folder / "b.mp4", folder / "c.mp4"});
    w.set("chk_strict", true);
    // Attached before the run so that the first change is recorded too.
    BarRecord bar(w);
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QVERIFY(w.progress()->isVisible());
    QVERIFY(bar.values.size() > 6);
    for (std::size_t i = 1; i < bar.values.size(); ++i) QVERIFY(bar.values[i].first >= bar.values[i - 1].first);
    // The bar runs from 0 to 1000, so the thirds end near 333 and 666. Those boundary values are
    // allowed on both sides, because one file's end is the next one's start.
    const auto within = [&](const QString& file, int low, int high) {
      int seen = 0;
      for (const auto& [value, text] : bar.values)
        if (text.startsWith(file)) {
          ++seen;
          if (value < low || value > high) return false;
        }
      return seen > 1;  // the file's share moved the bar while it ran
    };
    QVERIFY(within(QStringLiteral("第 1/3 个文件"), 0, 333));
    QVERIFY(within(QStringLiteral("第 2/3 个文件"), 333, 666));
    QVERIFY(within(QStringLiteral("第 3/3 个文件"), 666, 1000));
    QCOMPARE(w.progress_bar()->value(), 1000);
    QCOMPARE(w.progress_text()->text(), QStringLiteral("全部完成：3/3 个文件"));
    QVERIFY(w.progress_bar()->accessibleName() == QStringLiteral("批量进度"));

    QVERIFY(w.taskbar.size() > 3);
    // Only the last state may be "none"; an earlier one would make the task-bar progress vanish in
    // the middle of the batch.
    for (std::size_t i = 0; i + 1 < w.taskbar.size(); ++i) QVERIFY(w.taskbar[i].state == Taskbar::State::normal);
    QVERIFY(w.taskbar.back().state == Taskbar::State::none);

    w.choose({folder / "a.mp4"});
    w.press("btn_start");
    // Checked straight after the press, with no waiting in between: the reset from 1000 to 0 has
    // to happen within Start itself, before ffmpeg reports anything.
    QCOMPARE(w.progress_bar()->value(), 0);
    QCOMPARE(w.progress_text()->text(), QStringLiteral("第 1/1 个文件 a.mp4：正在准备…，全部 0%"));
    QVERIFY(QTest::qWaitFor([&] { return w.button("btn_start")->isEnabled(); }, BATCH_TIMEOUT_MS));
  }

  // Stop leaves the bar where it was, says so, and clears the button.
  void progressShowsTheStop() {
    const fs::path folder = stage({{long_clip, "long.mp4"}, {with_audio, "next.mp4"}});
    Window w;
    w.choose({folder / "long.mp4", folder / "next.mp4"});
    w.set("chk_strict", true);
    w.press("btn_start");
    QVERIFY(QTest::qWaitFor([&] { return w.progress_bar()->value() > 0; }, BATCH_TIMEOUT_MS));
    w.press("btn_stop");
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, BATCH_TIMEOUT_MS));
    const int value = w.progress_bar()->value();
    // Two files share the bar, so the first one's part ends at 500. A stop inside it must leave a
    // value below that, and one above 0, since progress had already been seen.
    QVERIFY(value > 0 && value < 500);
    const QString text = w.progress_text()->text();
    QVERIFY2(text.startsWith(QStringLiteral("已停止：已完成 0/2 个文件；第 1 个文件只切到 ")) &&
                 text.endsWith(QStringLiteral(" / 240 秒，切片不完整")),
             qUtf8Printable(text));
    QVERIFY(w.taskbar.back().state == Taskbar::State::none);
  }

  void stopRightAfterStart() {
    const fs::path folder = stage({{long_clip, "long.mp4"}, {with_audio, "next.mp4"}});
    Window w;
    w.choose({folder / "long.mp4", folder / "next.mp4"});
    w.set("chk_strict", true);
    w.press("btn_start");
    // Nothing waits between the two presses, so Stop may come before ffmpeg has started or
    // reported progress. The batch must still end with its box and the Start button enabled.
    w.press("btn_stop");
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, stopped_box(0, 2));
    QVERIFY(w.button("btn_start")->isEnabled());
    QVERIFY(!fs::exists(folder / "out_slices" / "next" / "next_00000.ts"));
  }

  void stopAfterTheFirstTask() {
    const fs::path folder = stage({{with_audio, "first.mp4"}, {long_clip, "second.mp4"}});
    Window w;
    w.choose({folder / "first.mp4", folder / "second.mp4"});
    w.press("btn_start");
    // The first file's completion line is the signal to stop, so the box has to count one finished
    // file of two.
    QVERIFY(QTest::qWaitFor([&] { return w.log().contains(QStringLiteral("完成：切片已保存到")); }, BATCH_TIMEOUT_MS));
    w.press("btn_stop");
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, stopped_box(1, 2));
    QTRY_VERIFY(w.log().endsWith(u'\n' + stopped_summary(1, 2) + u'\n'));
    // A file ended by Stop counts as unfinished, not as failed, so no list of failures may appear.
    QVERIFY(!w.log().contains(QStringLiteral("失败文件")));
  }

  void closingTheWindowDuringABatchEndsIt() {
    const fs::path folder = stage({{long_clip, "long.mp4"}});
    {
      // The inner scope destroys the window while ffmpeg is still encoding. The checks below the
      // brace do not wait, so the destructor itself has to see the process end.
      Window w;
      w.choose({folder / "long.mp4"});
      w.set("chk_strict", true);
      w.press("btn_start");
      QVERIFY(QTest::qWaitFor([&] { return w.progress_bar()->value() > 0; }, BATCH_TIMEOUT_MS));
    }
    // The window takes its batch with it: no ffmpeg and no worker is left
    // to write into out_slices, or to run on as the program exits.
    QVERIFY(processes_naming(folder.string() + "/long.mp4").empty());
    QVERIFY(!fs::exists(folder / "out_slices" / "playlist.m3u8"));
  }

  void inputInsideOutSlicesSurvivesCleanup() {
    // With the prefix "v", the input v_1.ts looks just like a segment left by an earlier run,
    // which cleanup would delete. The empty old.m3u8 is a real leftover and must go.
    const fs::path folder = stage({{with_audio, "out_slices/v_1.ts"}, {{}, "out_slices/old.m3u8"}});
    Window w;
    w.choose({folder / "out_slices" / "v_1.ts"});
    w.type("ent_prefix", QStringLiteral("v"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QVERIFY(fs::exists(folder / "out_slices" / "v_1.ts"));
    QVERIFY(!fs::exists(folder / "out_slices" / "old.m3u8"));
    // The output folder is made beside the source, so an input that is already inside out_slices
    // gets a second one nested in it.
    QVERIFY(fs::exists(folder / "out_slices" / "out_slices" / "v_00000.ts"));
  }

  void awkwardNames() {
    // Quotes, spaces and "%" test shell quoting and ffmpeg's number patterns, and \xff is never
    // valid UTF-8. A path passed through a QString as text would lose that byte and no longer name
    // the file.
    const std::string odd = "it's \"100%\" 视频 \xff.mp4";
    const fs::path folder = stage({{with_audio, quillmar::path_from_bytes("my dir %d/" + odd)}});
    Window w;
    // The byte that is not UTF-8 comes from the folder scan; no dialog can
    // return it.
    w.desktop->folder_answers.push_back(q(folder / "my dir %d"));
    w.press("btn_pick_input_dir");
    QCOMPARE(w.inputs()->count(), 1);
    w.set("chk_make_m3u8", false);
    // Segment names reach ffmpeg as a pattern with a number placeholder, so the user's own "%" has
    // to be kept literal: "100% x" must give "100% x_00000.ts".
    w.type("ent_prefix", QStringLiteral("100% x"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
    QCOMPARE(names_in(folder / "my dir %d" / "out_slices"),
             (std::vector<std::string>{"100% x_00000.ts", "100% x_00001.ts"}));
  }
};

// Supplies main() with a QApplication and runs the private slots in the order they are declared.
// The .moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
