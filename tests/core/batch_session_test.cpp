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
#include "support/wait_until.hpp"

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

// Long enough for a polite child to end in, under Wine and the sanitizers
// too; short enough not to wait for.
constexpr std::chrono::milliseconds GRACE{500};

// Files sliced by the fake child, which follows `steps`, `jobs` at once:
// one file into out_slices, several each into a folder of its own there.
struct SessionRun {
  TempDir dir;
  Lines log;
  RecordedEnd ended;
  Lines banner;
  std::optional<BatchSession> session{std::in_place, no_probe(), GRACE};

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
    banner = texts::batch_banner(payload);
    session->start(std::move(payload), ended);
  }
  ~SessionRun() { set_environment("FAKE_CHILD_STEPS", ""); }

  void read_log() {
    for (std::string& line : take_all(session->log())) log.push_back(std::move(line));
  }
  // Until the child has written its first line.
  ::testing::AssertionResult started() {
    return wait_until(
        [&] {
          read_log();
          return logged("started");
        },
        std::chrono::seconds(30), "the child's first line");
  }
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

const std::string STOPPED = texts::stopped_summary(0, 1);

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
      {"out:started\\n sleep:60000", 1, {texts::stopping_ffmpeg()}, {texts::stop_forced(GRACE), texts::stopping_now()}},
#ifndef _WIN32
      {"ignore-term out:started\\n sleep:60000", 1, {texts::stopping_ffmpeg(), texts::stop_forced(GRACE)}, {}},
      {"ignore-term out:started\\n sleep:60000",
       2,
       {texts::stopping_ffmpeg(), texts::stopping_now()},
       {texts::stop_forced(GRACE)}},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steps + " ×" + std::to_string(row.requests));
    SessionRun run(row.steps);
    ASSERT_TRUE(run.started());
    for (int i = 0; i < row.requests; ++i) run.session->request_stop(i > 0);
    while (!run.session->wait_for(std::chrono::milliseconds(50))) run.read_log();
    run.read_log();
    EXPECT_EQ(run.ended.summary, STOPPED);
    EXPECT_EQ(run.ended.end.outcome, BatchEnd::Outcome::stopped);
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
  ASSERT_TRUE(run.started());
  run.session.reset();
  EXPECT_EQ(run.ended.summary, STOPPED);
  EXPECT_EQ(run.ended.end.outcome, BatchEnd::Outcome::stopped);
}

// The settings' banner opens the batch's log once, before its first task.
TEST(BatchSession, LogsTheBannerOnce) {
  SessionRun run("mimic", 2);
  while (!run.session->wait_for(std::chrono::milliseconds(50))) run.read_log();
  run.read_log();
  EXPECT_EQ(run.ended.end.outcome, BatchEnd::Outcome::done);
  ASSERT_GE(run.log.size(), run.banner.size());
  EXPECT_EQ(Lines(run.log.begin(), run.log.begin() + static_cast<std::ptrdiff_t>(run.banner.size())), run.banner);
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), run.banner[1]), 1);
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
    ASSERT_TRUE(wait_until([&] { return met() >= 3 && (children = run.session->running_children()).size() >= 3; },
                           std::chrono::seconds(20), "three children"));
    ASSERT_EQ(children.size(), 3u);
    run.session->request_stop();
    while (!run.session->wait_for(std::chrono::milliseconds(50))) run.read_log();
    run.read_log();
    EXPECT_EQ(run.ended.summary, texts::stopped_summary(0, 3));
    EXPECT_EQ(run.ended.end.outcome, BatchEnd::Outcome::stopped);
    EXPECT_EQ(run.logged(texts::stop_forced(GRACE)), steps.rfind("ignore-term", 0) == 0);
    for (const auto& child : children) EXPECT_TRUE(child->has_exited());
  }
}
