// Cases where ffmpeg exits 0 without making what was asked for: the window
// must report them as failed jobs, with a line that says why.
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "app/progress_row.hpp"
#include "base/path_text.hpp"
#include "gui/clips.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Runs one input with the window's settings and returns the log once the
// completion box is up and the summary is shown.
QString run_one(Window& w, const fs::path& input) {
  w.choose({input});
  w.press("btn_start");
  if (!QTest::qWaitFor([&] { return w.button("btn_start")->isEnabled() && !w.desktop->boxes.empty(); },
                       BATCH_TIMEOUT_MS))
    return {};
  static_cast<void>(QTest::qWaitFor([&] { return w.log().contains(QStringLiteral("批量完成")); }, 5000));
  return w.log();
}

// Video packets read to the end by ffmpeg's own demuxer (a playlist is read
// from disk through its HLS demuxer); -1 when it fails.
long read_video_packets(const fs::path& media) {
  const std::string command =
      quillmar::format_command({FFPROBE_PROGRAM, "-v", "error", "-count_packets", "-select_streams", "v:0",
                                "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", media.string()}) +
      " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[64] = {};
  const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
  const int status = pclose(pipe);
  return read && status == 0 ? std::strtol(buffer, nullptr, 10) : -1;
}

// ffprobe's "key=value" lines for the first video stream of a file.
std::map<std::string, std::string> video_stream(const fs::path& media) {
  const std::string command =
      quillmar::format_command({FFPROBE_PROGRAM, "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,profile,pix_fmt,width,height,field_order,color_transfer", "-of",
                                "default=nw=1", media.string()}) +
      " 2>/dev/null";
  std::map<std::string, std::string> facts;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return facts;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (const auto equals = line.find('='); equals != std::string::npos)
      facts[line.substr(0, equals)] = line.substr(equals + 1);
  }
  pclose(pipe);
  return facts;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool plays_in_hls_js(const fs::path& playlist) {
  const std::string player =
      quillmar::format_command({NODE_PROGRAM, PLAYER_SCRIPT, quillmar::path_bytes(playlist.parent_path()),
                                quillmar::path_bytes(playlist.filename())});
  return std::system(player.c_str()) == 0;
}

bool failed_alone(const Window& w) {
  return w.desktop->boxes.back().text == QStringLiteral("批量完成：成功 0 个，失败 1 个。\n请查看日志。");
}

}  // namespace

class OutputChecksTest : public QObject {
  Q_OBJECT

  Clips clips;

 private slots:
  void initTestCase() { put_ffmpeg_on_path(); }

  // An audio file whose only picture is its cover fails like any audio file
  // instead of becoming one still-picture segment.
  void coverArtIsNoVideo() {
    const fs::path cover = clips.make(
        "cover.mp3", "-f lavfi -i sine=frequency=440:duration=25 -f lavfi -i color=red:size=64x64:duration=1",
        "-map 0 -map 1 -c:a libmp3lame -c:v mjpeg -frames:v 1 -disposition:v attached_pic");
    QVERIFY(!cover.empty());
    for (const bool strict : {false, true}) {
      Window w;
      w.set("chk_strict", strict);
      const QString log = run_one(w, cover);
      QVERIFY2(failed_alone(w), qUtf8Printable(log));
      QVERIFY(log.contains(QStringLiteral("失败：ffmpeg 退出码 ")));
      QVERIFY(!log.contains(QStringLiteral("-g 900000")));
    }
  }

  // A segment name that cannot be created (ffmpeg would log the failure,
  // exit 0 and leave a playlist naming a file that is not there) fails
  // before ffmpeg runs, with the length and what to do.
  void missingSegmentsFailTheJob() {
    const fs::path input = clips.with_audio("short.mp4", 3);
    QVERIFY(!input.empty());
    Window w;
    w.type("ent_prefix", QString(250, QLatin1Char('p')));
    const QString log = run_one(w, input);
    QVERIFY2(failed_alone(w), qUtf8Printable(log));
    QVERIFY(!log.contains(QStringLiteral("完成：切片已保存到")));
    QVERIFY(log.contains(QStringLiteral("失败：切片文件名太长：") + QString(250, QLatin1Char('p'))));
    QVERIFY(log.contains(QStringLiteral("原因：文件名太长（259 字节，上限 255）：请在“输出前缀”中填一个短一些的前缀")));
    QVERIFY(!log.contains(QStringLiteral("执行命令：")));
  }

  // The HLS muxer reads "%d" and "%v" in its file names as numbers. A folder
  // holding them slices normally; a prefix holding them would give files under
  // other names, so the job fails before ffmpeg runs.
  void hlsPlaceholders() {
    const fs::path input = clips.with_audio("pct.mp4", 3);
    QVERIFY(!input.empty());
    const fs::path folder = clips.root / "x%d %v";
    fs::create_directories(folder);
    fs::copy_file(input, folder / "a.mp4");
    {
      Window w;
      w.set("chk_random", true);
      const QString log = run_one(w, folder / "a.mp4");
      QCOMPARE(w.desktop->boxes.back().text, done_summary(1));
      QVERIFY2(log.contains(QStringLiteral("随机文件名处理完成。")), qUtf8Printable(log));
      std::size_t segments = 0;
      for (const auto& e : fs::directory_iterator(folder / "out_slices")) segments += e.path().extension() == ".ts";
      QCOMPARE(segments, std::size_t(1));
    }
    for (const QString& prefix : {QStringLiteral("a%d"), QStringLiteral("b%03d"), QStringLiteral("c%v")}) {
      Window w;
      w.type("ent_prefix", prefix);
      const QString log = run_one(w, folder / "a.mp4");
      QVERIFY2(failed_alone(w), qUtf8Printable(log));
      QVERIFY2(log.contains(QStringLiteral("会被 ffmpeg 的 HLS 封装器当作编号")), qUtf8Printable(log));
      QVERIFY(!log.contains(QStringLiteral("执行命令：")));
    }
    for (const auto& e : fs::directory_iterator(folder / "out_slices"))
      QVERIFY2(!e.path().filename().string().starts_with("a0") && !e.path().filename().string().starts_with("b000"),
               e.path().c_str());
  }

  // ffmpeg's MPEG-TS muxer says itself when it turns a stream it cannot carry
  // into private data that no player plays: the job ends, its files go, and
  // the line names the codec. What TS carries (LATM audio from TV recordings
  // among it) slices and plays; strict slicing re-encodes the rest.
  void copyModeRefusesCodecsTsCannotCarry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<QString>("refused");
    const QString picture = QStringLiteral("-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 ");
    QTest::newRow("vp9 opus webm") << "v.webm" << picture + "-f lavfi -i sine=duration=3"
                                   << "-c:v libvpx-vp9 -deadline realtime -c:a libopus"
                                   << "vp9";
    QTest::newRow("h264 pcm mov") << "p.mov" << picture + "-f lavfi -i sine=duration=3"
                                  << "-c:v libx264 -preset ultrafast -c:a pcm_s16le"
                                  << "pcm_s16le";
    QTest::newRow("h264 flac mkv") << "f.mkv" << picture + "-f lavfi -i sine=duration=3"
                                   << "-c:v libx264 -preset ultrafast -c:a flac"
                                   << "flac";
    QTest::newRow("h264 latm ts") << "latm.ts" << picture + "-i LATM"
                                  << "-map 0:v -map 1:a -c:v libx264 -preset ultrafast -c:a copy"
                                  << "";
  }

  void copyModeRefusesCodecsTsCannotCarry() {
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, codecs);
    QFETCH(QString, refused);
    if (source.contains(QStringLiteral("LATM"))) {
      const fs::path latm = clips.make("a.latm", "-f lavfi -i sine=duration=3", "-c:a aac -f latm");
      QVERIFY(!latm.empty());
      source.replace(QStringLiteral("LATM"), QString::fromStdString(quillmar::quote_argument(latm.string())));
    }
    const fs::path input = clips.make(name.toStdString(), source.toStdString(), codecs.toStdString());
    QVERIFY(!input.empty());
    const fs::path out = clips.root / "out_slices";
    for (const bool playlist : {true, false}) {
      Window w;
      w.set("chk_make_m3u8", playlist);
      const QString log = run_one(w, input);
      if (refused.isEmpty()) {
        QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(600)));
        if (playlist) QCOMPARE(read_video_packets(out / "playlist.m3u8"), read_video_packets(input));
        continue;
      }
      QVERIFY2(failed_alone(w), qUtf8Printable(log.right(600)));
      QVERIFY2(log.contains(QStringLiteral("失败：复制模式无法把 %1 写入 MPEG-TS 切片").arg(refused)),
               qUtf8Printable(log.right(600)));
      QVERIFY(log.contains(QStringLiteral("严格按秒切片")));
      const std::string stem = input.stem().string();
      // A folder the failed task made and left empty is gone.
      if (!fs::exists(out)) continue;
      for (const auto& e : fs::directory_iterator(out)) {
        const std::string file = e.path().filename().string();
        QVERIFY2(!file.starts_with(stem + "_") && file != "playlist.m3u8", file.c_str());
      }
    }
    Window strict;
    strict.set("chk_strict", true);
    run_one(strict, input);
    QCOMPARE(strict.desktop->boxes.back().title, QStringLiteral("完成"));
  }

  // Strict output is what every browser and phone plays, whatever the source:
  // H.264 at High profile or lower, 8-bit 4:2:0, even-sized, progressive,
  // SDR. It plays to the end from disk and in hls.js, and an ordinary source
  // gets exactly the plain command.
  void strictOutputPlaysEverywhere_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<QString>("converted");  // a phrase of the log's conversion line; empty: none
    const QString sound = QStringLiteral(" -f lavfi -i sine=duration=3");
    const QString picture = QStringLiteral("-f lavfi -i testsrc2=size=320x240:rate=25:duration=3");
    QTest::newRow("baseline") << "base.mp4" << picture + sound << "-c:v libx264 -preset ultrafast -c:a aac"
                              << "";
    QTest::newRow("odd-sized VP8")
        << "odd.webm"
        << "-f lavfi -i testsrc2=size=1280x720:rate=30:duration=3,crop=1279:719,format=yuv444p" + sound
        << "-c:v libvpx -b:v 1M -pix_fmt yuv420p -c:a libvorbis"
        << "1279×719 取偶数";
    QTest::newRow("High 10") << "high10.mp4" << picture + sound
                             << "-c:v libx264 -preset ultrafast -pix_fmt yuv420p10le -c:a aac"
                             << "yuv420p10le 转为 8 位 4:2:0";
    QTest::newRow("ProRes 4:2:2") << "prores.mov" << picture + sound
                                  << "-c:v prores_ks -pix_fmt yuv422p10le -c:a pcm_s16le"
                                  << "yuv422p10le 转为 8 位 4:2:0";
    QTest::newRow("4:4:4") << "full.mp4" << picture + sound
                           << "-c:v libx264 -preset ultrafast -pix_fmt yuv444p -c:a aac"
                           << "yuv444p 转为 8 位 4:2:0";
    QTest::newRow("1080i MPEG-2") << "tv.ts"
                                  << "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=3,setfield=tff" + sound
                                  << "-c:v mpeg2video -flags +ildct+ilme -top 1 -b:v 8M -c:a mp2"
                                  << "去隔行";
    const QString hevc10 = QStringLiteral("-c:v libx265 -x265-params log-level=error -pix_fmt yuv420p10le ");
    QTest::newRow("HLG HEVC") << "hlg.mp4" << picture + sound
                              << hevc10 +
                                     "-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -c:a aac"
                              << "HDR 色调映射为 SDR";
    QTest::newRow("PQ HEVC, untagged primaries")
        << "pq.mp4" << picture + sound << hevc10 + "-color_trc smpte2084 -c:a aac"
        << "HDR 色调映射为 SDR";
  }

  void strictOutputPlaysEverywhere() {
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, codecs);
    QFETCH(QString, converted);
    const fs::path folder = clips.root / "web" / name.toStdString();
    fs::create_directories(folder);
    const fs::path input =
        clips.make("web/" + name.toStdString() + "/" + name.toStdString(), source.toStdString(), codecs.toStdString());
    QVERIFY(!input.empty());
    Window w;
    w.set("chk_strict", true);
    w.type("ent_seconds", QStringLiteral("1"));
    const QString log = run_one(w, input);
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(800)));
    QCOMPARE(log.contains(QStringLiteral(" -vf ")), !converted.isEmpty());
    if (!converted.isEmpty())
      QVERIFY2(log.contains(QStringLiteral("严格切片为网页播放转换：")) && log.contains(converted),
               qUtf8Printable(log.right(1500)));
    const fs::path playlist = folder / "out_slices" / "playlist.m3u8";
    auto facts = video_stream(folder / "out_slices" / (input.stem().string() + "_00000.ts"));
    QCOMPARE(QString::fromStdString(facts["codec_name"]), QStringLiteral("h264"));
    QVERIFY2(facts["profile"] == "High" || facts["profile"] == "Main" || facts["profile"] == "Constrained Baseline",
             facts["profile"].c_str());
    QCOMPARE(QString::fromStdString(facts["pix_fmt"]), QStringLiteral("yuv420p"));
    QVERIFY(std::stoi(facts["width"]) % 2 == 0 && std::stoi(facts["height"]) % 2 == 0);
    QVERIFY2(facts["field_order"] == "progressive" || facts["field_order"] == "unknown", facts["field_order"].c_str());
    QVERIFY2(facts["color_transfer"] == "bt709" || facts["color_transfer"] == "unknown",
             facts["color_transfer"].c_str());
    QCOMPARE(read_video_packets(playlist), read_video_packets(input));
    QVERIFY(plays_in_hls_js(playlist));
  }

  // A phone clip's rotation is lost in .ts segments: copy mode warns and
  // still slices; strict mode, which turns the picture, does not warn.
  void rotationLostInCopyModeIsWarned() {
    const fs::path plain = clips.with_audio("upright.mp4", 3);
    QVERIFY(!plain.empty());
    const fs::path rotated =
        clips.make("rotated.mp4", "-i " + quillmar::quote_argument(plain.string()), "-c copy -metadata:s:v rotate=90");
    QVERIFY(!rotated.empty());
    for (const bool strict : {false, true}) {
      Window w;
      w.set("chk_strict", strict);
      const QString log = run_one(w, rotated);
      QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
      QCOMPARE(log.contains(QStringLiteral("旋转")), !strict);
    }
  }

  // The names users have (Chinese, spaces, brackets) stay raw in the
  // playlist, so it plays to the end both from disk in ffmpeg's own HLS
  // demuxer (every video packet read) and over HTTP in hls.js, with random
  // names too. "#", "%" and line breaks cannot stand raw: those entries
  // are encoded, play in hls.js, and the log says local players cannot open
  // the playlist.
  void namesPlayToTheEndInBothPlayers_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("local");
    QTest::newRow("Chinese") << "第一集.mp4"
                             << "" << false << true;
    QTest::newRow("Chinese, random") << "第二集.mp4"
                                     << "" << true << true;
    QTest::newRow("space") << "a b.mp4"
                           << "" << false << true;
    QTest::newRow("space, random") << "c d.mp4"
                                   << "" << true << true;
    QTest::newRow("brackets and emoji") << "[1] {x} 😀.mp4"
                                        << "" << false << true;
    QTest::newRow("brackets, random") << "[2] (y).mp4"
                                      << "" << true << true;
    QTest::newRow("hash first") << "h.mp4"
                                << "#a" << false << false;
    QTest::newRow("percent") << "p.mp4"
                             << "a%20b" << false << false;
    QTest::newRow("line break") << "n.mp4"
                                << "new\nline" << false << false;
    QTest::newRow("awkward, random") << "r.mp4"
                                     << "#r%20\nx" << true << true;
  }

  void namesPlayToTheEndInBothPlayers() {
    QFETCH(QString, input);
    QFETCH(QString, prefix);
    QFETCH(bool, random);
    QFETCH(bool, local);
    static int counter = 0;
    const fs::path folder = clips.root / ("play" + std::to_string(++counter));
    fs::create_directories(folder);
    const fs::path source = folder / quillmar::path_from_bytes(input.toStdString());
    fs::copy_file(clips.with_audio("play" + std::to_string(counter) + ".mp4", 3), source);
    Window w;
    w.type("ent_prefix", prefix);
    w.type("ent_seconds", QStringLiteral("1"));
    w.set("chk_random", random);
    const QString log = run_one(w, source);
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(600)));
    QCOMPARE(log.contains(QStringLiteral("本地播放器")), !local);
    const fs::path playlist = folder / "out_slices" / "playlist.m3u8";
    if (local) QCOMPARE(read_video_packets(playlist), read_video_packets(source));
    QVERIFY(plays_in_hls_js(playlist));
  }

  // With the playlist on, ffmpeg's HLS muxer ignores write errors and exits
  // 0. On a full disk the job fails, saying what is wrong, and random names
  // rename nothing.
  void fullDiskFailsTheJob() {
    const fs::path clip = clips.with_audio("full.mp4", 12);
    QVERIFY(!clip.empty());
    const fs::path small = clips.root / "small";
    fs::create_directories(small);
    const auto size = std::to_string(fs::file_size(clip) / 1024 + 96) + "k";
    if (std::system(("mount -t tmpfs -o size=" + size + " quillmar-test " + small.string() + " 2>/dev/null").c_str()))
      QSKIP("mounting a small file system needs root");
    fs::copy_file(clip, small / "a.mp4");
    for (const bool random : {false, true}) {
      Window w;
      w.type("ent_seconds", QStringLiteral("1"));
      w.set("chk_random", random);
      const QString log = run_one(w, small / "a.mp4");
      const bool failed = failed_alone(w);
      const bool said = log.contains(QStringLiteral("失败：播放列表不完整")) ||
                        log.contains(QStringLiteral("失败：切片文件为空")) ||
                        log.contains(QStringLiteral("失败：播放列表中的切片不存在"));
      const bool renamed = log.contains(QStringLiteral("开始随机化切片文件名"));
      if (!failed || !said || renamed) {
        static_cast<void>(std::system(("umount " + small.string()).c_str()));
        QFAIL(qUtf8Printable(log.right(800)));
      }
    }
    QCOMPARE(std::system(("umount " + small.string()).c_str()), 0);
  }

  // An extension other than ts, mp4 and m4s still holds MPEG-TS data; the
  // log says that some players refuse such segments.
  void otherExtensionsAreWarned() {
    const fs::path input = clips.with_audio("ext.mp4", 3);
    QVERIFY(!input.empty());
    for (const QString& ext : {QStringLiteral("mpg"), QStringLiteral("ts"), QStringLiteral("mp4")}) {
      Window w;
      w.type("ent_ext", ext);
      const QString log = run_one(w, input);
      QCOMPARE(w.desktop->boxes.back().title, QStringLiteral("完成"));
      QCOMPARE(log.contains(QStringLiteral("警告：切片实际是 MPEG-TS 数据，扩展名却是 .mpg")),
               ext == QStringLiteral("mpg"));
      QVERIFY(!log.contains(QStringLiteral("扩展名却是 .mp4")));
    }
  }

  // With the playlist on, mp4 and m4s give fragmented MP4: the data matches
  // the name, an init segment named from the prefix is listed in the map
  // tag, and HEVC is carried as Apple requires. Random names cover the init
  // segment. Each plays to its end from disk; H.264 also in hls.js.
  void fmp4PlaysToTheEnd_data() {
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("web");
    const QString h264 = QStringLiteral("-c:v libx264 -preset ultrafast -g 25 -c:a aac");
    const QString hevc = QStringLiteral("-c:v libx265 -x265-params log-level=error:keyint=25 -tag:v hvc1 -c:a aac");
    QTest::newRow("H.264, mp4") << h264 << "mp4" << false << true;
    QTest::newRow("H.264, m4s, random") << h264 << "m4s" << true << true;
    QTest::newRow("HEVC, mp4") << hevc << "mp4" << false << false;
    QTest::newRow("HEVC, MP4, random") << hevc << "MP4" << true << false;
  }

  void fmp4PlaysToTheEnd() {
    QFETCH(QString, codecs);
    QFETCH(QString, ext);
    QFETCH(bool, random);
    QFETCH(bool, web);
    static int counter = 0;
    const std::string name = "fmp4_" + std::to_string(++counter);
    fs::create_directories(clips.root / name);
    const fs::path input = clips.make(
        name + "/第一集.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -f lavfi -i sine=duration=4",
        codecs.toStdString());
    QVERIFY(!input.empty());
    Window w;
    w.type("ent_ext", ext);
    w.type("ent_seconds", QStringLiteral("1"));
    w.set("chk_random", random);
    const QString log = run_one(w, input);
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(800)));
    QVERIFY(log.contains(QStringLiteral("-hls_segment_type fmp4 -hls_fmp4_init_filename '第一集_init.%1'").arg(ext)));
    const fs::path out = input.parent_path() / "out_slices";
    std::string init;
    for (const std::string& line : lines_of(out / "playlist.m3u8"))
      if (line.starts_with("#EXT-X-MAP:URI=\"")) init = line.substr(16, line.size() - 17);
    QVERIFY(!init.empty());
    QVERIFY(fs::file_size(out / init) > 0);
    const std::string expected_init = "第一集_init." + ext.toStdString();
    if (random)
      QVERIFY2(init.size() == 9 + static_cast<std::size_t>(ext.size()) && !fs::exists(out / expected_init),
               init.c_str());
    else
      QCOMPARE(init, expected_init);
    QCOMPARE(video_stream(out / init)["codec_name"], std::string(web ? "h264" : "hevc"));
    QCOMPARE(read_video_packets(out / "playlist.m3u8"), read_video_packets(input));
    QCOMPARE(log.contains(QStringLiteral("fMP4 切片中的 HEVC 只有苹果设备")), !web);
    if (web) QVERIFY(plays_in_hls_js(out / "playlist.m3u8"));
  }

  // Copy mode says which sliced streams web players cannot play, and how
  // far its segments overshoot the duration asked for; every mode names the
  // streams it did not slice. An ordinary clip gets none of these lines.
  void copyModeSaysWhatWillNotPlay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("codecs");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QStringList>("says");
    const QString multi = QStringLiteral(
        "-map 0 -map 1 -map 1 -map 2 -c:v libx265 -x265-params log-level=error:keyint=25 -c:a:0 aac -c:a:1 eac3 "
        "-c:s subrip");
    const QStringList left_out{QStringLiteral("未切入的轨道：音频 #0:2（eac3）、字幕 #0:3（subrip）。")};
    QTest::newRow("phone HEVC, two audio tracks, subtitles")
        << "multi.mkv" << multi << false << (QStringList{QStringLiteral("警告：视频是 hevc（yuv420p）")} + left_out);
    QTest::newRow("the same, strict") << "multi.mkv" << multi << true << left_out;
    QTest::newRow("MPEG-2 with AC-3") << "tv.ts" << QStringLiteral("-c:v mpeg2video -g 1 -c:a ac3") << false
                                      << QStringList{
                                             QStringLiteral("警告：视频是 mpeg2video（yuv420p），音频是 ac3，")};
    QTest::newRow("long key-frame interval")
        << "gop.mp4" << QStringLiteral("-c:v libx264 -preset ultrafast -g 250 -c:a aac") << false
        << QStringList{QStringLiteral("提示：最长的切片有 10 秒，比设定的 2.0 秒长出一成以上")};
    QTest::newRow("ordinary") << "plain.mp4" << QStringLiteral("-c:v libx264 -preset ultrafast -g 25 -c:a aac") << false
                              << QStringList{};
  }

  void copyModeSaysWhatWillNotPlay() {
    QFETCH(QString, name);
    QFETCH(QString, codecs);
    QFETCH(bool, strict);
    QFETCH(QStringList, says);
    static const fs::path SUBTITLES = [this] {
      fs::path file = clips.root / "s.srt";
      std::ofstream(file) << "1\n00:00:00,000 --> 00:00:02,000\nhi\n";
      return file;
    }();
    static int counter = 0;
    const std::string folder = "said_" + std::to_string(++counter);
    fs::create_directories(clips.root / folder);
    const std::string source =
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=12 -f lavfi -i sine=duration=12" +
        (name == QStringLiteral("multi.mkv") ? " -i " + quillmar::quote_argument(SUBTITLES.string()) : std::string());
    const fs::path input = clips.make(folder + "/" + name.toStdString(), source, codecs.toStdString());
    QVERIFY(!input.empty());
    Window w;
    w.type("ent_seconds", QStringLiteral("2"));
    w.set("chk_strict", strict);
    const QString log = run_one(w, input);
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(800)));
    const QString ending = log.mid(log.lastIndexOf(QStringLiteral("执行命令：")));
    for (const QString& line : says) QVERIFY2(ending.contains(line), qUtf8Printable(ending.right(1200)));
    const auto count = [&](const QString& start) {
      return static_cast<int>(
          ending.split(QLatin1Char('\n')).filter(QRegularExpression(QLatin1Char('^') + start)).size());
    };
    const int said = count(QStringLiteral("警告：")) + count(QStringLiteral("提示："));
    QVERIFY2(said == says.size(), qUtf8Printable(ending.right(1200)));
    // Most users read only the box: it and the progress row say what the
    // log warned of, in a few words.
    const QString box = w.desktop->boxes.back().text;
    const QString summary = done_summary(1);
    if (says.isEmpty()) {
      QCOMPARE(box, summary);
    } else {
      QVERIFY2(box.startsWith(summary + QStringLiteral("\n其中 1 个文件有警告：")), qUtf8Printable(box));
      QVERIFY2(box.endsWith(QStringLiteral("。请查看日志。")), qUtf8Printable(box));
      QVERIFY(w.progress_text()->text().endsWith(box.mid(box.indexOf(QLatin1Char('\n')) + 1)));
    }
    if (name == QStringLiteral("multi.mkv") && !strict)
      QCOMPARE(box, summary + QStringLiteral("\n其中 1 个文件有警告：网页无法播放 HEVC、有轨道未切入。请查看日志。"));
  }

  // A failed file says why in Chinese right after the exit code, leaves no
  // empty folder it made, and the progress row names it.
  void failureSaysWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut short") << "cut.mp4"
                               << "原因：输入文件不完整或已损坏";
    QTest::newRow("not a video") << "notes.mp4"
                                 << "原因：ffmpeg 读不懂输入文件";
  }

  void failureSaysWhy() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const fs::path folder = clips.root / ("failed_" + name.toStdString());
    fs::create_directories(folder);
    const fs::path input = folder / name.toStdString();
    if (name == QStringLiteral("cut.mp4")) {
      const fs::path whole = clips.with_audio("whole.mp4", 3);
      QVERIFY(!whole.empty());
      fs::copy_file(whole, input);
      fs::resize_file(input, fs::file_size(whole) / 2);  // the index is at the end
    } else {
      std::ofstream(input) << "just some notes\n";
    }
    Window w;
    w.window.show();
    const QString log = run_one(w, input);
    QVERIFY2(failed_alone(w), qUtf8Printable(log.right(600)));
    QVERIFY2(log.contains(QStringLiteral("失败：ffmpeg 退出码 1\n") + reason), qUtf8Printable(log.right(600)));
    QVERIFY(!fs::exists(folder / "out_slices"));
    QCOMPARE(w.progress_text()->text(), QStringLiteral("已结束：成功 0/1 个文件，失败 1 个：") + name);
  }

  // The logged command, pasted into a shell started elsewhere, writes the
  // same files into the output folder and nothing where it runs; a name
  // that starts with "-" is never read as an option.
  void loggedCommandDoesWhatItSays_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("playlist");
    QTest::newRow("plain") << "plain"
                           << ""
                           << "playlist.m3u8";
    QTest::newRow("Chinese with a space") << "第 1 季"
                                          << ""
                                          << "playlist.m3u8";
    QTest::newRow("percent d") << "x%d"
                               << ""
                               << "playlist.m3u8";
    QTest::newRow("dash names") << "dash"
                                << "-a"
                                << "-y";
    QTest::newRow("dash names, percent") << "y%d"
                                         << "-a"
                                         << "-y";
  }

  void loggedCommandDoesWhatItSays() {
    QFETCH(QString, folder);
    QFETCH(QString, prefix);
    QFETCH(QString, playlist);
    const fs::path dir = clips.root / "pasted" / quillmar::path_from_bytes(folder.toStdString());
    fs::create_directories(dir);
    fs::copy_file(clips.with_audio("pasted.mp4", 3), dir / "a.mp4", fs::copy_options::overwrite_existing);
    Window w;
    w.type("ent_prefix", prefix);
    w.type("ent_playlist", playlist);
    const QString log = run_one(w, dir / "a.mp4");
    QVERIFY2(w.desktop->boxes.back().title == QStringLiteral("完成"), qUtf8Printable(log.right(600)));
    const QStringList lines = log.split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(QStringLiteral("执行命令："));
    QVERIFY(at >= 0 && at + 1 < lines.size());
    const fs::path out = dir / "out_slices";
    std::set<std::string> made;
    for (const auto& e : fs::directory_iterator(out)) made.insert(e.path().filename().string());
    made.erase(".quillmar.lock");
    fs::remove_all(out);
    TempDir elsewhere;
    const std::string shell = "cd " + quillmar::quote_argument(elsewhere.path().string()) + " && sh -c " +
                              quillmar::quote_argument(lines[at + 1].toStdString()) + " >/dev/null 2>&1";
    fs::create_directories(out);
    QCOMPARE(std::system(shell.c_str()), 0);
    std::set<std::string> again;
    for (const auto& e : fs::directory_iterator(out)) again.insert(e.path().filename().string());
    QCOMPARE(again, made);
    QVERIFY(fs::is_empty(elsewhere.path()));
  }
};

QTEST_MAIN(OutputChecksTest)
#include "output_checks_test.moc"
