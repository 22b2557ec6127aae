#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillmar {

// Exit status as the platform reports it: 0..255 or minus the signal number on
// POSIX, the unsigned 32-bit exit code on Windows.
using ExitStatus = std::int64_t;

// A running child whose standard output and standard error share one pipe and
// whose standard input is the null device. Arguments are passed as exact
// bytes (UTF-8 on Windows), never through a shell.
class MergedChild {
 public:
  virtual ~MergedChild() = default;

  // Blocks until some output arrives; 0 at the end of output.
  virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
  // Waits for the exit and reaps the child; an error, never a made-up
  // status, when the system cannot tell the exit status.
  virtual Result<ExitStatus> wait() = 0;
  virtual bool has_exited() = 0;
  // Safe from any thread, at any time: does nothing once the child is reaped.
  virtual void terminate() = 0;
  // The same, for a child that ignores terminate(): SIGKILL on POSIX (on
  // Windows terminate() already cannot be ignored).
  virtual void kill() = 0;
  // Both act on the child's whole tree: on POSIX the child leads a process
  // group of its own and the group is signalled; on Windows it runs in a job
  // object that ends with it. A wrapper that starts the real ffmpeg as its
  // own child (a package manager's shim, a shell script) ends with it.
};

struct MergedSpawn {
  std::vector<std::string> args;  // args[0] is the program
  std::filesystem::path working_dir;
  // A folder lock's native handle (FolderLock::native_handle) that the
  // child's tree keeps open, so that the folder stays locked while anything
  // started for it runs, even after this program is gone. POSIX only: a
  // Windows lock is this process's, and the job object ends the tree instead.
  std::intptr_t inherited_lock = -1;
};

// Ends every running child's tree at once, and starts no child afterwards:
// the program's way out, so that nothing it started writes on after it.
void end_all_children();

// POSIX: SIGTERM, SIGINT and SIGHUP end every running child's tree before
// they end the program. Elsewhere nothing is needed: a Windows job object
// ends the tree when the program ends, however it ends.
void end_children_on_signals();

Result<std::unique_ptr<MergedChild>> start_merged(const MergedSpawn& spawn);

// A folder a child can be started in: `wanted`, or on Windows, whose
// processes cannot start in a folder of more than MAX_PATH - 2 characters
// whatever the long-path setting, its short 8.3 form where that fits; none
// when neither does.
std::optional<std::filesystem::path> startable_folder(const std::filesystem::path& wanted);

struct CapturedRun {
  ExitStatus status = 0;
  std::string out;
  std::string err;
};

// What may end a captured run early: a flag set from another thread, or a
// time limit (zero: none). Either kills the child, and the run is an error.
struct RunLimits {
  const std::atomic<bool>* stop = nullptr;
  std::chrono::milliseconds time_limit{0};
};

// Runs a child in our own working folder with our standard input, captures
// both output streams separately and waits for it.
Result<CapturedRun> run_captured(const std::vector<std::string>& args, const RunLimits& limits = {});

// POSIX: starts a program found on PATH and never waits for it; leaves no
// zombie. (Windows opens folders through the shell instead.)
Status start_detached(const std::vector<std::string>& args);

}  // namespace quillmar
