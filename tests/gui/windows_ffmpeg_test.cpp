// The Windows program with the ffmpeg.exe and ffprobe.exe it ships, under
// Wine, driven through the window: the clips come from the host
// (tests/windows/make_clips.sh), and the playlists left in OUTPUT_FOLDER are
// played afterwards by tests/windows/play_outputs.sh.
#include <windows.h>
// after windows.h
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <tlhelp32.h>

#include "app/simple_slicer_gui.hpp"
#include "base/path_text.hpp"
#include "gui/scripted_desktop.hpp"
#include "gui/window_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// The whole log beside the outputs, for when a check fails.
void keep_log(const Window& w, const fs::path& file) { std::ofstream(file, std::ios::binary) << w.log().toStdString(); }

int running_ffmpeg_count() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"ffmpeg.exe") == 0) ++count;
  CloseHandle(snapshot);
  return count;
}

std::vector<std::string> entries_of(const fs::path& playlist) {
  std::ifstream in(playlist, std::ios::binary);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  }
  return entries;
}

fs::path clip(const char* name) { return fs::path(CLIPS_FOLDER) / name; }

// A fresh folder under OUTPUT_FOLDER holding a copy of a clip.
fs::path stage(const fs::path& folder, const fs::path& from, const fs::path& name) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(from, folder / name);
  return folder / name;
}

}  // namespace

class WindowsFfmpegTest : public QObject {
  Q_OBJECT

  const fs::path output{fs::path(OUTPUT_FOLDER)};

 private slots:
  void initTestCase() {
    // The bundled pair, as the program finds it: alone on PATH.
    qputenv("PATH", QString::fromStdWString(fs::path(BUNDLED_FFMPEG).parent_path().wstring()).toLocal8Bit());
    QVERIFY(fs::exists(clip("audio.mp4")) && fs::exists(clip("long.mp4")));
  }

  // Copy with a playlist, from a Chinese name in a folder whose name holds a
  // space; the log shows ffmpeg's lines one by one, no CR left in them.
  void copyWithPlaylist() {
    const fs::path input = stage(output / L"复制 播放列表", clip("audio.mp4"), L"第一集.mp4");
    Window w;
    w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
    QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, done_summary(1));
    const fs::path out = input.parent_path() / "out_slices";
    QCOMPARE(entries_of(out / "playlist.m3u8"), (std::vector<std::string>{"第一集_00000.ts", "第一集_00001.ts"}));
    QVERIFY(!w.log().contains('\r'));
    QTRY_VERIFY(w.log().contains(QStringLiteral("完成：切片已保存到")));
  }

  // The ledger with the bundled ffmpeg and ffprobe: a download missing its
  // last 1 % fails, copied and strict, and its playlist goes.
  void cutDownloadFails() {
    for (const bool strict : {false, true}) {
      const fs::path input = stage(output / (strict ? "cut strict" : "cut copy"), clip("download.mp4"), "d.mp4");
      Window w;
      w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
      QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
      w.set("chk_strict", strict);
      QVERIFY(w.run(BATCH_TIMEOUT_MS));
      keep_log(w, input.parent_path() / "log.txt");
      QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("结束"));
      QVERIFY2(w.log().contains(QStringLiteral("原因：源文件不完整（下载或录制可能中断）：只切出 ")),
               qUtf8Printable(w.log().right(800)));
      QVERIFY(!fs::exists(input.parent_path() / "out_slices" / "playlist.m3u8"));
    }
  }

  // A prefix that makes a name of 259 UTF-16 units fails before ffmpeg
  // runs. (That 83 Chinese characters fit NTFS's 255 units cannot be shown
  // here: Wine keeps its files on the host's disk, which counts 255 bytes.)
  void nameTooLongFailsBeforeFfmpeg() {
    const fs::path input = stage(output / L"长名", clip("audio.mp4"), L"视频.mp4");
    Window w;
    w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
    QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
    w.type("ent_prefix", QString(250, QLatin1Char('p')));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QVERIFY2(w.log().contains(QStringLiteral("原因：文件名太长（259 个字符，上限 255）")),
             qUtf8Printable(w.log().right(800)));
    QVERIFY(!w.log().contains(QStringLiteral("执行命令：")));
    QVERIFY(!fs::exists(input.parent_path() / "out_slices"));
  }

  void strictWithRandomNames() {
    const fs::path input = stage(output / "strict random", clip("audio.mp4"), "a.mp4");
    Window w;
    w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
    QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
    w.set("chk_strict", true);
    w.set("chk_random", true);
    w.type("ent_seconds", QStringLiteral("2"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, done_summary(1));
    const auto entries = entries_of(input.parent_path() / "out_slices" / "playlist.m3u8");
    QCOMPARE(entries.size(), std::size_t{6});
    for (const std::string& entry : entries) {
      QCOMPARE(entry.size(), std::size_t{11});  // eight random characters and ".ts"
      QVERIFY(fs::file_size(input.parent_path() / "out_slices" / quillmar::path_from_bytes(entry)) > 0);
    }
  }

  // Every row of the format table, picked as one folder and sliced strictly.
  void everyListedFormatSlicesStrictly() {
    const fs::path folder = fs::path(CLIPS_FOLDER) / "formats";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(quillmar::file_name_bytes(e.path()));
    QVERIFY(names.size() >= 12);
    Window w;
    w.desktop->folder_answers.push_back(QString::fromStdWString(folder.wstring()));
    QTest::mouseClick(w.button("btn_pick_input_dir"), Qt::LeftButton);
    w.set("chk_strict", true);
    w.type("ent_seconds", QStringLiteral("1"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, done_summary(names.size()));
    for (const std::string& name : names) {
      const std::string stem = name.substr(0, name.rfind('.'));
      const fs::path out = folder / "out_slices" / quillmar::path_from_bytes(stem);
      QVERIFY2(entries_of(out / "playlist.m3u8").size() >= 3, name.c_str());
    }
  }

  // Strict mode converts what browsers cannot play (10-bit, 4:2:2, 4:4:4,
  // HDR, interlaced, odd sizes) with the bundled ffmpeg; the host checks the
  // format and plays the playlists (play_outputs.sh, the web folder).
  void strictWebSources() {
    const fs::path folder = output / "web";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::size_t count = 0;
    for (const auto& e : fs::directory_iterator(fs::path(CLIPS_FOLDER) / "web"))
      if (e.is_regular_file()) fs::copy_file(e.path(), folder / e.path().filename()), ++count;
    QCOMPARE(count, std::size_t{7});
    Window w;
    w.desktop->folder_answers.push_back(QString::fromStdWString(folder.wstring()));
    QTest::mouseClick(w.button("btn_pick_input_dir"), Qt::LeftButton);
    w.set("chk_strict", true);
    w.type("ent_seconds", QStringLiteral("4"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
    keep_log(w, output / "web.log");
    QVERIFY2(w.desktop->boxes.back().text == done_summary(7), qUtf8Printable(w.log().right(1500)));
    QCOMPARE(w.log().count(QStringLiteral("严格切片为网页播放转换：")), 7);
    QVERIFY(w.log().contains(QStringLiteral("HDR 色调映射为 SDR")));
    QVERIFY(w.log().contains(QStringLiteral("去隔行")));
    QVERIFY(w.log().contains(QStringLiteral("1279×719 取偶数")));
  }

  // With the extension mp4 the bundled ffmpeg writes fMP4 segments with an
  // init segment, for H.264, for a phone's HEVC, random names included, and
  // for a TV recording's AAC; a screen recording that pauses goes to
  // MPEG-TS, each frame at its time. The host plays them.
  void fmp4Segments() {
    for (const char* source : {"audio.mp4", "hevc.mp4", "tv.ts", "screen.mp4"}) {
      const bool hevc = std::string(source) == "hevc.mp4";
      const fs::path input = stage(output / (std::string("fmp4 ") + source), clip(source),
                                   std::string(source) == "tv.ts" ? L"第一集.ts" : L"第一集.mp4");
      Window w;
      w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
      QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
      w.type("ent_ext", QStringLiteral("mp4"));
      w.set("chk_random", hevc);
      QVERIFY(w.run(BATCH_TIMEOUT_MS));
      QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
      keep_log(w, input.parent_path() / "window.log");
      // The box names what the log warned of: HEVC plays on Apple's devices
      // only; the screen recording's pauses would leave holes in fMP4, so it
      // is sliced into MPEG-TS.
      const bool pauses = std::string(source) == "screen.mp4";
      const QString warned = hevc ? QStringLiteral("\n其中 1 个文件有警告：网页无法播放 HEVC。请查看日志。")
                             : pauses ? QStringLiteral("\n其中 1 个文件有警告：已改为 .ts 切片。请查看日志。")
                                      : QString();
      QVERIFY2(w.desktop->boxes.back().text == done_summary(1) + warned, qUtf8Printable(w.log().right(1500)));
      const fs::path out = input.parent_path() / "out_slices";
      std::ifstream in(out / "playlist.m3u8", std::ios::binary);
      std::string init;
      for (std::string line; std::getline(in, line);)
        if (line.starts_with("#EXT-X-MAP:URI=\"")) init = line.substr(16, line.find('"', 16) - 16);
      if (pauses) {
        QVERIFY(init.empty());
        QVERIFY(fs::exists(out / L"第一集_00000.ts"));
        continue;
      }
      QVERIFY(!init.empty());
      QVERIFY(fs::file_size(out / quillmar::path_from_bytes(init)) > 0);
      QCOMPARE(init == "第一集_init.mp4", !hevc);
      QCOMPARE(w.log().contains(QStringLiteral("fMP4 切片中的 HEVC 只有苹果设备")), hevc);
    }
  }

  // An output folder too long for a process to start in: ffmpeg runs in the
  // temporary folder, opens its absolute paths itself, and the file slices.
  void longPaths() {
    fs::path folder = output / "long";
    while (folder.native().size() < 300) folder /= L"很长的文件夹名称第几层";
    const fs::path input = stage(folder, clip("audio.mp4"), L"第一集.mp4");
    QVERIFY((input.parent_path() / "out_slices").native().size() > 300);
    Window w;
    w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
    QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
    w.type("ent_seconds", QStringLiteral("4"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
    QVERIFY2(w.desktop->boxes.back().text == done_summary(1), qUtf8Printable(w.log().right(1500)));
    QCOMPARE(entries_of(input.parent_path() / "out_slices" / "playlist.m3u8").size(), std::size_t{3});
  }

  // The bundled ffmpeg makes a ladder in one run: a rung per size that fits,
  // listed by the task's playlist; the host plays it and every rung.
  void ladder() {
    const fs::path input = stage(output / "ladder", clip("wide.mp4"), L"第一集.mp4");
    Window w;
    w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
    QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
    w.set("chk_strict", true);
    w.set("chk_ladder", true);
    w.type("ent_seconds", QStringLiteral("4"));
    QVERIFY(w.run(BATCH_TIMEOUT_MS));
    QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
    keep_log(w, input.parent_path() / "window.log");
    QVERIFY2(w.desktop->boxes.back().text == done_summary(1), qUtf8Printable(w.log().right(1500)));
    const fs::path out = input.parent_path() / "out_slices";
    QCOMPARE(entries_of(out / "playlist.m3u8"), (std::vector<std::string>{"playlist_360p.m3u8", "playlist_234p.m3u8"}));
    QVERIFY(entries_of(out / "playlist_234p.m3u8").size() >= 3);
  }

  // Without a playlist the bundled ffmpeg writes the container the extension
  // names: MP4 files and Matroska, copied and strict; the host checks their
  // format and plays them in Chromium (play_outputs.sh, the containers
  // folders).
  void containersByExtension() {
    for (const char* ext : {"mp4", "mkv"}) {
      for (const bool strict : {false, true}) {
        const std::string folder = std::string("containers ") + ext + (strict ? " strict" : " copy");
        const fs::path input = stage(output / folder, clip("audio.mp4"), L"第一集.mp4");
        Window w;
        w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
        QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
        w.set("chk_make_m3u8", false);
        w.set("chk_strict", strict);
        w.type("ent_ext", QString::fromLatin1(ext));
        w.type("ent_seconds", QStringLiteral("4"));
        QVERIFY(w.run(BATCH_TIMEOUT_MS));
        QTRY_VERIFY(w.log().contains(QStringLiteral("批量完成")));
        QVERIFY2(w.desktop->boxes.back().text == done_summary(1), qUtf8Printable(w.log().right(1500)));
        QVERIFY(fs::file_size(input.parent_path() / "out_slices" / (L"第一集_00002." + fs::path(ext).wstring())) > 0);
      }
    }
  }

  // Stop during a long strict encode: ffmpeg.exe ends and the box says so.
  void stopDuringAStrictEncode() {
    const fs::path input = stage(output / "stop", clip("long.mp4"), "long.mp4");
    Window w;
    w.desktop->file_answers.push_back(QString::fromStdWString(input.wstring()));
    QTest::mouseClick(w.button("btn_pick_input"), Qt::LeftButton);
    w.set("chk_strict", true);
    QTest::mouseClick(w.button("btn_start"), Qt::LeftButton);
    // Progress updates arrive as lines of their own.
    QVERIFY(QTest::qWaitFor([&] { return w.log().count(QStringLiteral("\nframe=")) >= 2; }, BATCH_TIMEOUT_MS));
    QVERIFY(!w.log().contains('\r'));
    QCOMPARE(running_ffmpeg_count(), 1);
    QElapsedTimer stopping;
    stopping.start();
    QTest::mouseClick(w.button("btn_stop"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return running_ffmpeg_count() == 0; }, 30000));
    qInfo("ffmpeg.exe ended %lld ms after Stop", static_cast<long long>(stopping.elapsed()));
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, BATCH_TIMEOUT_MS));
    QCOMPARE(w.desktop->boxes.back().text, stopped_box(0, 1));
  }
};

QTEST_MAIN(WindowsFfmpegTest)
#include "windows_ffmpeg_test.moc"
