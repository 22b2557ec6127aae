#include "base/os/process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "base/os/folder_lock.hpp"
#include "base/os/program_folder.hpp"
#include "base/path_text.hpp"
#include "ffmpeg/line_splitter.hpp"
#include "support/fake_child_run.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
using Args = std::vector<std::string>;

TEST(MergedChild, BothStreamsArriveInOneSequence) {
  auto child = start_fake_child({"out:one\\n", "err:two\\r\\n", "out:three\\rfour"});
  EXPECT_EQ(read_all(*child), "one\ntwo\r\nthree\rfour");
  EXPECT_EQ(*child->wait(), 0);
}

TEST(MergedChild, ArgumentBytesWorkingFolderAndStandardInput) {
  TempDir dir;
  const auto work = dir / path_from_bytes("工作 目录 \xff");
  std::filesystem::create_directories(work);
  const Args odd{"", "a b", "\xff\xfe", "it's \"x\"", "%05d", "$HOME"};
  Args args{"cwd", "stdin", "fds", "args"};
  args.insert(args.end(), odd.begin(), odd.end());
  auto child = start_fake_child(args, work);
  std::string expected = path_bytes(std::filesystem::canonical(work)) + "\nnull\n\n";
  for (const auto& a : odd) expected += a + '\0';
  EXPECT_EQ(read_all(*child), expected);
  EXPECT_EQ(*child->wait(), 0);
}

// A descriptor of ours that is not marked close-on-exec (as a library might
// leave one) still does not reach the child.
TEST(MergedChild, InheritsNoStrayDescriptor) {
  const int stray = ::dup(STDOUT_FILENO);
  ASSERT_GT(stray, 2);
  auto child = start_fake_child({"fds"});
  const std::string out = read_all(*child);
  ::close(stray);
  EXPECT_EQ(out, "\n");
  EXPECT_EQ(*child->wait(), 0);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  EXPECT_EQ(current_program_folder(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST(MergedChild, ExitCodesAndSignals) {
  auto three = start_fake_child({"exit:3"});
  read_all(*three);
  EXPECT_EQ(*three->wait(), 3);
  auto killed = start_fake_child({"kill:9"});
  read_all(*killed);
  EXPECT_EQ(*killed->wait(), -9);
}

// A parent may hand on an ignored SIGCHLD; the exit status must still be
// the child's, never a made-up 0.
TEST(MergedChild, ExitStatusSurvivesAnIgnoredChildSignal) {
  struct sigaction saved {};
  ::sigaction(SIGCHLD, nullptr, &saved);
  ::signal(SIGCHLD, SIG_IGN);
  auto three = start_fake_child({"exit:3"});
  read_all(*three);
  const auto status = three->wait();
  const auto captured = run_captured({FAKE_CHILD, "exit:5"});
  ::sigaction(SIGCHLD, &saved, nullptr);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status.value(), 3);
  ASSERT_TRUE(captured.ok()) << captured.error();
  EXPECT_EQ(captured->status, 5);
}

// A captured run that writes nothing still ends when asked, or at its time
// limit, and is then an error rather than a result.
TEST(RunCaptured, StopAndTimeLimitEndTheChild) {
  const auto timed = run_captured({FAKE_CHILD, "sleep:60000"}, {nullptr, std::chrono::milliseconds(100)});
  ASSERT_FALSE(timed.ok());
  EXPECT_EQ(timed.error().rfind("time limit reached: ", 0), 0u) << timed.error();

  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  const auto stopped = run_captured({FAKE_CHILD, "sleep:60000"}, {&stop, std::chrono::milliseconds(0)});
  stopper.join();
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().rfind("stopped: ", 0), 0u) << stopped.error();
  EXPECT_EQ(run_captured({FAKE_CHILD, "exit:2"}, {&stop, std::chrono::milliseconds(1000)}).ok(), false);
  stop = false;
  EXPECT_EQ(run_captured({FAKE_CHILD, "exit:2"}, {&stop, std::chrono::milliseconds(10000)})->status, 2);
}

TEST(MergedChild, StartFailuresCarryTheSystemsDescription) {
  TempDir dir;
  write_file(dir / "not-executable", "x");
  for (const auto& program : {dir / "missing", dir.path(), dir / "not-executable"}) {
    auto child = start_merged({{path_bytes(program)}, {}});
    ASSERT_FALSE(child.ok());
    EXPECT_NE(child.error().find(path_bytes(program)), std::string::npos) << child.error();
  }
  // A missing working folder is named, not the program.
  auto elsewhere = start_merged({{FAKE_CHILD}, dir / "gone"});
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_EQ(elsewhere.error(), "No such file or directory: " + path_bytes(dir / "gone"));
}

TEST(MergedChild, TerminateEndsTheChildAndIsHarmlessAfterTheEnd) {
  auto child = start_fake_child({"out:ready\\n", "sleep:30000"});
  char buffer[16];
  ASSERT_TRUE(child->read(buffer, sizeof buffer).ok());
  EXPECT_FALSE(child->has_exited());
  child->terminate();
  read_all(*child);
  EXPECT_EQ(*child->wait(), -SIGTERM);
  EXPECT_TRUE(child->has_exited());
  child->terminate();  // reaped: no signal goes anywhere
}

TEST(MergedChild, TerminateFromAnotherThreadWhileReading) {
  auto child = start_fake_child({"lines:1000", "sleep:30000"});
  std::string out;
  char buffer[4096];
  while (std::count(out.begin(), out.end(), '\n') < 1000) {
    const auto n = child->read(buffer, sizeof buffer);
    ASSERT_TRUE(n.ok() && n.value() > 0);
    out.append(buffer, n.value());
  }
  // The child sleeps now; this thread blocks in read while another stops it.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    child->terminate();
  });
  out += read_all(*child);
  stopper.join();
  EXPECT_EQ(*child->wait(), -SIGTERM);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1000);
}

TEST(MergedChild, ChildThatClosesItsEndDoesNotKillUs) {
  auto child = start_fake_child({"exit:0"});
  static_cast<void>(child->wait());
  EXPECT_EQ(read_all(*child), "");
}

TEST(RunCaptured, KeepsStreamsApartWithoutDeadlock) {
  auto run = run_captured({FAKE_CHILD, "lines:20000", "err:E\\n", "lines:20000", "exit:4"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->status, 4);
  EXPECT_EQ(run->err, "E\n");
  EXPECT_EQ(std::count(run->out.begin(), run->out.end(), '\n'), 40000);
  EXPECT_FALSE(run_captured({"/nonexistent/program"}).ok());
}

TEST(StartDetached, ReportsAMissingProgram) {
  EXPECT_FALSE(start_detached({"quillmar-no-such-program"}).ok());
  EXPECT_TRUE(start_detached({FAKE_CHILD, "exit:0"}).ok());
}

namespace {

// Whether a process has ended (a zombie has), within ten seconds.
bool ends(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t state = line.rfind(") ");
    if (state != std::string::npos && line.size() > state + 2 && line[state + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// "NAME N" in the child's output.
pid_t pid_after(const std::string& out, const std::string& name) {
  const std::size_t at = out.find(name + " ");
  return at == std::string::npos ? 0 : static_cast<pid_t>(std::atol(out.c_str() + at + name.size() + 1));
}

// Reads until `lines` newlines have come.
std::string read_lines(MergedChild& child, int lines) {
  std::string out;
  char c = 0;
  while (lines > 0) {
    const auto n = child.read(&c, 1);
    if (!n || n.value() != 1) break;
    out += c;
    lines -= c == '\n';
  }
  return out;
}

}  // namespace

// A wrapper (a package manager's shim, a shell script) that ignores SIGTERM
// and runs the real program as its child: Stop ends both.
TEST(MergedChild, TerminateEndsTheWholeTree) {
  auto child = start_fake_child({"ignore-term", "grandchild:600000"});
  const pid_t grandchild = pid_after(read_lines(*child, 1), "grandchild");
  ASSERT_GT(grandchild, 0);
  child->terminate();
  const bool ended = ends(grandchild);
  if (!ended) {
    ::kill(grandchild, SIGKILL);
    child->kill();
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(child->wait().ok());
}

// Nothing started for a job runs on after the program: not when its window
// closes, nor when a signal ends it. A program killed outright cannot end
// them itself: on Linux its child is killed with it, but a wrapper's own
// child (and anywhere else, the child too) keeps its folder locked until it
// is gone, so that no second run can mix with it.
TEST(MergedChild, NothingOutlivesTheProgramUnlocked) {
  struct Case {
    const char* how;
    int signal;  // 0: the window closes
  };
  for (const Case& c : {Case{"close", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"SIGHUP", SIGHUP},
                        Case{"SIGKILL", SIGKILL}}) {
    TempDir dir;
    auto keeper = start_merged({{CHILD_KEEPER, dir.path().string(), FAKE_CHILD, c.signal ? "wait" : "close"}, {}});
    ASSERT_TRUE(keeper.ok()) << c.how;
    const std::string said = read_lines(*keeper.value(), 3);
    const pid_t child = pid_after(said, "pid"), grandchild = pid_after(said, "grandchild");
    ASSERT_TRUE(child > 0 && grandchild > 0) << c.how << ": " << said;
    if (c.signal) ::kill(pid_after(said, "keeper"), c.signal);
    const auto status = keeper.value()->wait();
    ASSERT_TRUE(status.ok()) << c.how;
    EXPECT_EQ(status.value(), -c.signal) << c.how;
    if (c.signal == SIGKILL) {
#ifdef CHILDREN_BOUND
      EXPECT_TRUE(ends(child)) << c.how;
#endif
      EXPECT_TRUE(FolderLock::take(dir.path()).busy) << c.how;
      EXPECT_EQ(::kill(grandchild, 0), 0) << c.how;
      ::kill(-child, SIGKILL);
      EXPECT_TRUE(ends(grandchild) && ends(child)) << c.how;
      EXPECT_TRUE(FolderLock::take(dir.path()).lock.has_value()) << c.how;
      continue;
    }
    const bool ended = ends(grandchild) && ends(child);
    if (!ended) ::kill(-child, SIGKILL);
    EXPECT_TRUE(ended) << c.how;
  }
}
