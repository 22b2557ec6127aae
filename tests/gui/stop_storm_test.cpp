// Presses Stop at random moments of batches run with the fake child, from a
// fixed seed, and checks that every batch ends cleanly.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <fstream>
#include <random>
#include <thread>

#include "app/simple_slicer_gui.hpp"
#include "gui/scripted_desktop.hpp"
#include "gui/window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int TRIALS = 300;

// Sanitizers' shadow memory and redzones make a memory bound meaningless.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
constexpr int TIMEOUT_MS = 60000;

// Children of this process, and how many of them are zombies.
std::pair<int, int> own_children() {
  int children = 0, zombies = 0;
  const std::string self = std::to_string(::getpid());
  DIR* proc = ::opendir("/proc");
  while (dirent* e = ::readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid != self) continue;
    ++children;
    if (state == "Z") ++zombies;
  }
  ::closedir(proc);
  return {children, zombies};
}

quillmar::BatchTools slow_probe(unsigned seed) {
  quillmar::BatchTools tools;
  tools.find_ffprobe = [](const fs::path&) { return fs::path("ffprobe"); };
  tools.probe = [seed](const fs::path&, const fs::path&, const std::atomic<bool>&) mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(seed++ % 7));
    quillmar::VideoFacts facts;
    facts.known = true;
    facts.fps = 25;
    facts.pix_fmt = "yuv420p";
    return facts;
  };
  return tools;
}

}  // namespace

class StopStormTest : public QObject {
  Q_OBJECT

  TempDir dir;
  std::vector<fs::path> inputs;

 private slots:
  void initTestCase() {
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
      inputs.push_back(dir / name);
      std::ofstream(inputs.back()) << "x";
    }
    qputenv("FAKE_CHILD_STEPS", "out:frame=1\\r sleep:8 out:frame=2\\r\\n lines:200 sleep:8 mimic");
  }

  void stopAtRandomMoments() {
    std::mt19937 random(20261215);
    int stopped = 0, completed = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
      Window w(slow_probe(static_cast<unsigned>(random())));
      w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
      w.set("chk_strict", random() % 2);
      w.choose(inputs);
      w.press("btn_start");
      QVERIFY(!w.button("btn_start")->isEnabled());

      const int delay = static_cast<int>(random() % 140) - 20;  // below 0: no wait at all
      if (delay > 0) QTest::qWait(delay);
      w.press("btn_stop");
      // A second press finds the button already disabled.
      if (random() % 4 == 0) w.press("btn_stop");

      QVERIFY2(w.wait_finished(TIMEOUT_MS), qUtf8Printable(QString::number(trial)));
      // Exactly one completion: a second one would follow at once.
      QVERIFY(!w.finished.wait(20));
      QCOMPARE(w.desktop->boxes.size(), size_t(1));
      QVERIFY(w.button("btn_start")->isEnabled());
      QVERIFY(!w.button("btn_stop")->isEnabled());
      QTRY_VERIFY(w.txt()->toPlainText().contains(QStringLiteral("个文件。\n")));

      const QString log = w.txt()->toPlainText();
      const auto finished = static_cast<int>(log.count(QStringLiteral("完成：切片已保存到")));
      const auto& box = w.desktop->boxes.front();
      if (box.title == QStringLiteral("完成")) {
        // Stop came after the worker's last check.
        QCOMPARE(box.text, done_summary(3));
        QCOMPARE(finished, 3);
        ++completed;
      } else {
        QCOMPARE(box.title, QStringLiteral("结束"));
        QCOMPARE(box.text, stopped_box(static_cast<std::size_t>(finished), 3));
        QVERIFY(!log.contains(QStringLiteral("失败文件")));
        ++stopped;
      }
      const auto [children, zombies] = own_children();
      QCOMPARE(children, 0);
      QCOMPARE(zombies, 0);
    }
    qInfo("%d trials: %d stopped, %d completed before Stop", TRIALS, stopped, completed);
    QVERIFY(stopped > 0);
  }

  void floodThroughARealBatch() {
    qputenv("FAKE_CHILD_STEPS", "lines:1000000 mimic");
    Window w;
    w.type("ent_ffmpeg", QStringLiteral(FAKE_CHILD));
    w.choose({inputs.front()});
    w.press("btn_start");
    QVERIFY(QTest::qWaitFor([&] { return !w.desktop->boxes.empty(); }, 600000));
    QCOMPARE(w.desktop->boxes.front().title, QStringLiteral("完成"));
    // The whole text is not copied out: that alone would double the memory.
    const auto last_line = [&] { return w.txt()->document()->lastBlock().previous().text(); };
    QTRY_COMPARE_WITH_TIMEOUT(last_line(), done_summary(1), 60000);

    // Every line arrived, in order, between the command line and the result.
    const QTextDocument* doc = w.txt()->document();
    QTextBlock block = doc->begin();
    while (block.isValid() && block.text() != QStringLiteral("执行命令：")) block = block.next();
    QVERIFY(block.isValid());
    block = block.next().next();
    const QString tail = QStringLiteral(" ") + QString(70, QLatin1Char('x'));
    for (int n = 0; n < 1000000; ++n, block = block.next()) {
      if (block.text() != QStringLiteral("line %1").arg(n) + tail)
        QFAIL(qUtf8Printable(QStringLiteral("line %1: ").arg(n) + block.text()));
    }
    QVERIFY(block.text().startsWith(QStringLiteral("完成：切片已保存到")));

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    qInfo("peak memory %ld MB", usage.ru_maxrss / 1024);
    // The document itself holds some 160 MB of text and about as much again
    // in blocks and layout, a little more or less with the machine's fonts
    // and allocator; a second copy of the text would add another 160 MB.
    if (!SANITIZED) QVERIFY(usage.ru_maxrss / 1024 <= 460);
  }
};

QTEST_MAIN(StopStormTest)
#include "stop_storm_test.moc"
