#include "batch/batch_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>

#include "batch/texts.hpp"
#include "support/environment.hpp"
#include "support/queued_lines.hpp"
#include "support/recorded_end.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

BatchTools no_probe() {
  BatchTools tools;
  tools.find_ffprobe = [](const fs::path&) { return fs::path(); };
  tools.probe = [](const fs::path&, const fs::path&, const std::atomic<bool>&) { return VideoFacts{}; };
  return tools;
}

// Files sliced by the fake child, which follows `steps`, `jobs` at once:
// one file into out_slices, several each into a folder of its own there.
struct SessionRun {
  TempDir dir;
  Lines log;
  RecordedEnd ended;
  std::optional<BatchSession> session{std::in_place, no_probe()};

  explicit SessionRun(const std::string& steps, int files = 1, std::size_t jobs = 1) {
    set_environment("FAKE_CHILD_STEPS", steps.c_str());
    Payload payload;
    payload.settings.seconds = 10;
    payload.settings.ext = "ts";
    payload.ffmpeg = FAKE_CHILD;
    payload.jobs = jobs;
    for (int i = 0; i < files; ++i) {
      const std::string stem(1, static_cast<char>('a' + i));
      std::ofstream(dir / (stem + ".mp4")) << "x";
      payload.tasks.push_back(
          {dir / (stem + ".mp4"), files == 1 ? dir / "out_slices" : dir / "out_slices" / stem, stem, ""});
    }
    session->start(std::move(payload), ended);
  }
  ~SessionRun() { set_environment("FAKE_CHILD_STEPS", ""); }

  void read_log() {
    for (std::string& line : take_all(session->state().log_queue)) log.push_back(std::move(line));
  }
  // Until the child has written its first line.
  void wait_until_started() {
    while (std::find(log.begin(), log.end(), "started") == log.end()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      read_log();
    }
  }
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

const std::string STOPPED = "任务已停止，已完成 0 / 1 个文件。";

}  // namespace

// Stop's policy: a polite request; a child that ignores it is ended after
// the grace, or at once by a second request.
TEST(BatchSession, StopEndsTheChildPolitelyThenForGood) {
  struct Row {
    std::string steps;
    int requests;
    std::vector<std::string> logged;
    std::vector<std::string> not_logged;
  };
  const std::vector<Row> rows = {
      {"out:started\\n sleep:60000", 1, {texts::stopping_ffmpeg()}, {texts::stop_forced(3), texts::stopping_now()}},
#ifndef _WIN32
      {"ignore-term out:started\\n sleep:60000", 1, {texts::stopping_ffmpeg(), texts::stop_forced(3)}, {}},
      {"ignore-term out:started\\n sleep:60000",
       2,
       {texts::stopping_ffmpeg(), texts::stopping_now()},
       {texts::stop_forced(3)}},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steps + " ×" + std::to_string(row.requests));
    SessionRun run(row.steps);
    run.wait_until_started();
    for (int i = 0; i < row.requests; ++i) run.session->request_stop(i > 0);
    while (!run.session->wait_for(std::chrono::milliseconds(50))) run.read_log();
    run.read_log();
    EXPECT_EQ(run.ended.summary, STOPPED);
    for (const std::string& line : row.logged) EXPECT_TRUE(run.logged(line)) << line;
    for (const std::string& line : row.not_logged) EXPECT_FALSE(run.logged(line)) << line;
  }
}

// A session that goes away mid-batch ends the child and waits for the
// worker: the batch has ended, as stopped, when the session is gone.
TEST(BatchSession, GoingAwayEndsTheBatchAndItsWorker) {
#ifdef _WIN32
  SessionRun run("out:started\\n sleep:60000");
#else
  SessionRun run("ignore-term out:started\\n sleep:60000");
#endif
  run.wait_until_started();
  run.session.reset();
  EXPECT_EQ(run.ended.summary, STOPPED);
}

// Jobs running at once: one request stops them all, a child that ignores it
// after the grace; none is left running.
TEST(BatchSession, StopEndsEveryRunningJob) {
  std::vector<std::string> rows = {"meet:3 sleep:60000"};
#ifndef _WIN32
  rows.emplace_back("ignore-term meet:3 sleep:60000");
#endif
  for (const std::string& steps : rows) {
    SCOPED_TRACE(steps);
    SessionRun run(steps, 3, 3);
    // All three past their first steps: they have met beside their folders.
    const auto met = [&] {
      std::error_code ec;
      long count = 0;
      for (const auto& entry : fs::directory_iterator(run.dir / "out_slices", ec))
        count += entry.path().filename().string().rfind("met-", 0) == 0;
      return count;
    };
    // A child may meet before its worker has registered it.
    std::vector<std::shared_ptr<MergedChild>> children;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((met() < 3 || (children = run.session->state().children.running()).size() < 3) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(children.size(), 3u);
    run.session->request_stop();
    while (!run.session->wait_for(std::chrono::milliseconds(50))) run.read_log();
    run.read_log();
    EXPECT_EQ(run.ended.summary, "任务已停止，已完成 0 / 3 个文件。");
    EXPECT_EQ(run.ended.end.outcome, BatchEnd::Outcome::stopped);
    EXPECT_EQ(run.logged(texts::stop_forced(3)), steps.rfind("ignore-term", 0) == 0);
    for (const auto& child : children) EXPECT_TRUE(child->has_exited());
  }
}
