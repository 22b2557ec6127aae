// The Windows child-process layer, against the Windows fake child.
#include <windows.h>

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include "base/os/file_manager.hpp"
#include "base/os/process.hpp"
#include "base/path_text.hpp"
#include "batch/job_runner.hpp"
#include "ffmpeg/line_splitter.hpp"
#include "support/fake_child_run.hpp"
#include "support/queued_lines.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"

using namespace quillmar;
using Args = std::vector<std::string>;

TEST(WindowsChild, MergedOutputWithCrLfAndLoneCr) {
  auto child = start_fake_child({"out:one\\r\\n", "err:two\\r", "out:three"});
  const std::string out = read_all(*child);
  // The child's bytes arrive unchanged; line ends are not translated on the way.
  EXPECT_EQ(out, "one\r\ntwo\rthree");
  EXPECT_EQ(*child->wait(), 0);
  LineSplitter splitter;
  std::vector<std::string> lines;
  splitter.feed(out, lines);
  // "three" has no line end, so it comes out only when finish() flushes what feed() held back. CR
  // LF counts as one line end, otherwise an empty line would follow "one".
  splitter.finish(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

// A captured run that writes nothing still ends at its time limit.
TEST(WindowsChild, CapturedRunEndsAtItsTimeLimit) {
  const auto timed = run_captured({FAKE_CHILD, "sleep:60000"}, {nullptr, std::chrono::milliseconds(200)});
  ASSERT_FALSE(timed.ok());
  // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of the
  // message is left open.
  EXPECT_EQ(timed.error().rfind("time limit reached: ", 0), 0u) << timed.error();
  // With ample time the child ends by itself, and its exit code 2 is then a result, not an error.
  EXPECT_EQ(run_captured({FAKE_CHILD, "exit:2"}, {nullptr, std::chrono::milliseconds(30000)})->status, 2);
}

TEST(WindowsChild, ExitCodesAreUnsigned) {
  auto three = start_fake_child({"exit:3"});
  read_all(*three);
  EXPECT_EQ(*three->wait(), 3);
  // 3221225477 is above 2147483647, the largest signed 32-bit value; kept in a plain int it would
  // turn into -1073741819.
  auto violation = start_fake_child({"exit:3221225477"});
  read_all(*violation);
  EXPECT_EQ(*violation->wait(), 3221225477LL);
}

TEST(WindowsChild, TerminateEndsWithExitCodeOne) {
  auto child = start_fake_child({"out:ready\\n", "sleep:30000"});
  char buffer[16];
  // Waiting for the first output proves that the child is running before it is stopped.
  ASSERT_TRUE(child->read(buffer, sizeof buffer).ok());
  EXPECT_FALSE(child->has_exited());
  child->terminate();
  read_all(*child);
  // Windows has no signal to report, so a stopped child shows the exit code it was ended with,
  // here 1, where the POSIX tests expect a negative signal number.
  EXPECT_EQ(*child->wait(), 1);
  EXPECT_TRUE(child->has_exited());
  // A second call after the child has been waited for must do nothing harmful.
  child->terminate();
}

TEST(WindowsChild, WorkingFolderWithSpaceAndChinese) {
  TempDir dir;
  const auto work = dir / path_from_bytes("工作 目录");
  std::filesystem::create_directories(work);
  auto child = start_fake_child({"cwd"}, work);
  EXPECT_EQ(read_all(*child), path_bytes(work) + "\n");
  static_cast<void>(child->wait());
}

TEST(WindowsChild, ArgumentsSurviveTheRuntimeParser) {
  // Windows hands a program one command line, which its runtime splits again, so each entry tests
  // the quoting. An empty argument vanishes without quotes, a blank or tab would split one, and
  // backslashes are special only in front of a quote: the one that ends "end\" must not swallow a
  // closing quote.
  const Args table{
      "",      "plain", "two words", "it's",        "say \"hi\"", "back\\slash\\",        "\\\"", "a\\\\\"b",
      "end\\", "\"",    "tab\there", "视频 名.mp4", "%PATH%",     "C:\\My Videos\\a.mp4", "-x",   "^&|<>"};
  Args args{"args"};
  args.insert(args.end(), table.begin(), table.end());
  auto child = start_fake_child(args);
  std::string expected;
  // A NUL ends each argument, so empty ones and those with blanks stay distinct in the output.
  for (const auto& a : table) expected += a + '\0';
  EXPECT_EQ(read_all(*child), expected);
  static_cast<void>(child->wait());
}

TEST(WindowsChild, StartFailuresAndCapture) {
  TempDir dir;
  // One path does not exist and the other is a folder; both must fail at the start, with the path
  // in the message.
  for (const auto& program : {dir / "missing.exe", dir.path()}) {
    auto child = start_merged({{path_bytes(program)}, {}});
    ASSERT_FALSE(child.ok());
    EXPECT_NE(child.error().find(path_bytes(program)), std::string::npos) << child.error();
  }
  // The two streams are kept apart, CR LF is preserved, and exit code 4 still gives a result,
  // because the program did run.
  auto run = run_captured({FAKE_CHILD, "out:25/1\\r\\n", "err:noise", "exit:4"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->out, "25/1\r\n");
  EXPECT_EQ(run->err, "noise");
  EXPECT_EQ(run->status, 4);
}

// A wrapper (a package manager's shim) that runs the real program as its
// child: Stop ends both, through the child's job object.
TEST(WindowsChild, TerminateEndsTheWholeTree) {
  auto child = start_merged({{FAKE_CHILD, "grandchild:600000"}, {}});
  ASSERT_TRUE(child.ok());
  std::string line;
  char c = 0;
  // Reads single bytes up to the first line end; reading to the end of the output would block, as
  // the processes go on running.
  while (line.find('\n') == std::string::npos) {
    const auto n = child.value()->read(&c, 1);
    if (!n || n.value() != 1) break;
    line += c;
  }
  const auto at = line.find("grandchild ");
  ASSERT_NE(at, std::string::npos) << line;
  // The number after "grandchild ", 11 characters, is the process id. The handle is opened before
  // the stop because it keeps the process object alive: the wait below then cannot meet another
  // process that was given the same id.
  HANDLE grandchild = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, std::stoul(line.substr(at + 11)));
  ASSERT_NE(grandchild, nullptr);
  child.value()->terminate();
  const bool ended = WaitForSingleObject(grandchild, 10000) == WAIT_OBJECT_0;
  // Ends a survivor before the expectation is checked, so that a failing test leaves no process
  // behind for ten minutes.
  if (!ended) TerminateProcess(grandchild, 1);
  CloseHandle(grandchild);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(child.value()->wait().ok());
}

TEST(WindowsChild, JobStoppedByTerminateIsStoppedNotFailed) {
  TempDir dir;
  SharedState state;
  const SliceTask task{dir / "a.mp4", dir.path(), "a", ""};
  // run_single_job blocks this thread until its child ends, so the stop has to come from another
  // one.
  std::thread stopper([&] {
    const bool started =
        wait_until([&] { return !state.children.running().empty(); }, std::chrono::seconds(30), "the child");
    EXPECT_TRUE(started);
    // The flag is set before the child is ended. In the other order the job could see the child's
    // exit code 1 first and count as failed.
    state.stop_flag = true;
    // With no child in the list, front() would have nothing to return.
    if (!started) return;
    state.children.running().front()->terminate();
  });
  EXPECT_EQ(
      run_single_job({state, state.log_queue}, {{FAKE_CHILD, "sleep:30000"}, {task, {.ext = "ts"}}, {}, {}}).result,
      JobResult::stopped);
  // The thread uses the local state by reference, so it must be finished before the log is
  // compared and the state goes away.
  stopper.join();
  EXPECT_EQ(take_all(state.log_queue),
            (std::vector<std::string>{"当前任务已停止。", "已停止的文件只切到 0 秒，切片不完整。"}));

  // With the flag cleared, a child that ends with an error code is judged by that code, and the
  // job counts as failed.
  state.stop_flag = false;
  EXPECT_EQ(run_single_job({state, state.log_queue},
                           {{FAKE_CHILD, "out:x\\r\\n", "exit:3221225477"}, {task, {.ext = "ts"}}, {}, {}})
                .result,
            JobResult::failed);
}

// The shell's default action on a folder; Wine answers with its explorer.
TEST(WindowsShell, OpensAFolderWithAChineseName) {
  TempDir dir;
  const std::filesystem::path folder = dir / path_from_bytes("输出 out_slices");
  std::filesystem::create_directories(folder);
  const Status shown = open_in_file_manager(folder);
  EXPECT_TRUE(shown.ok()) << (shown.ok() ? "" : shown.error());
  // Wine opens the folder in a file manager window of its own, started as our
  // child; it would outlive the test and hold the test's output open.
  Sleep(500);
  if (HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0); snapshot != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32W entry{};
    // Process32FirstW refuses an entry whose dwSize has not been set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      // Only processes started by this test program are ended; others in the snapshot are left
      // alone.
      if (entry.th32ParentProcessID != GetCurrentProcessId()) continue;
      if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
        TerminateProcess(child, 0);
        CloseHandle(child);
      }
    }
    CloseHandle(snapshot);
  }
  // A folder that is not there gets the system's reason and its name.
  const Status missing = open_in_file_manager(dir / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find(path_display(dir / "missing")), std::string::npos) << missing.error();
}
