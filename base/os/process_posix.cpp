#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/os/posix_spawn_support.hpp"
#include "base/os/process.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace {

// A child that closes its end of a pipe must not kill us with SIGPIPE; writes
// then fail with EPIPE instead.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// With SIGCHLD ignored (a parent can hand that on through exec) the system
// reaps children itself and their exit status is lost: it is set back to
// the default before every start.
void default_child_signal() {
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) ::signal(SIGCHLD, SIG_DFL);
}

// Reaps a child: its decoded exit status, or why it could not be read.
Result<ExitStatus> reap(pid_t pid) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) >= 0) break;
    if (errno != EINTR) return Error{describe_errno(errno, "waitpid")};
  }
  if (WIFEXITED(status)) return ExitStatus{WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return ExitStatus{-WTERMSIG(status)};
  return ExitStatus{-1};
}

// The process groups of the running children, for ending them on the way
// out; a signal handler reads it, so it is a fixed array of atomics.
constexpr std::size_t MAX_GROUPS = 64;
std::atomic<pid_t> running_groups[MAX_GROUPS];
std::atomic<bool> closing{false};

void add_group(pid_t group) {
  for (auto& slot : running_groups) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, group)) return;
  }
}

// Before the leader is reaped: until then its id, the group's, cannot be
// another process's.
void remove_group(pid_t group) {
  for (auto& slot : running_groups) {
    pid_t mine = group;
    if (slot.compare_exchange_strong(mine, 0)) return;
  }
}

// Async-signal-safe.
void kill_all_groups() {
  closing = true;
  for (auto& slot : running_groups)
    if (const pid_t group = slot.load(); group > 0) ::kill(-group, SIGKILL);
}

void end_children_and_reraise(int signal_number) {
  kill_all_groups();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

Result<std::pair<Fd, Fd>> make_pipe() {
  auto fds = spawn_support::cloexec_pipe();
  if (!fds) return Error{fds.error() + ": pipe"};
  return std::pair<Fd, Fd>{Fd(fds->first), Fd(fds->second)};
}

std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// A program named by a path is resolved against our own working folder, not
// the child's, whatever folder the child starts in.
std::string program_path(const std::string& program) {
  if (program.empty() || program[0] == '/') return program;
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path_from_bytes(program), ec);
  return ec ? program : path_bytes(absolute);
}

// The descriptor a child receives a handed-down lock under.
constexpr int INHERITED_LOCK_FD = STDERR_FILENO + 1;

// A tracked child's group is ended on the way out, and on Linux the child
// is killed if we die without a way out; a detached one (the file manager)
// outlives us.
Result<pid_t> spawn(const std::vector<std::string>& args, const spawn_support::ChildSetup& setup, bool search_path,
                    bool tracked = true) {
  if (args.empty()) return Error{"empty command"};
  if (closing) return Error{"the program is closing: " + args[0]};
  ignore_sigpipe_once();
  default_child_signal();
  auto argv = argv_of(args);
  auto pid =
      spawn_support::start_child(search_path ? args[0] : program_path(args[0]), argv, setup, search_path, tracked);
  if (pid && tracked) add_group(pid.value());
  return pid;
}

class PosixMergedChild final : public MergedChild {
 public:
  PosixMergedChild(pid_t pid, Fd output) : pid_(pid), output_(std::move(output)) {}

  ~PosixMergedChild() override {
    output_.reset();
    std::lock_guard lock(mutex_);
    if (!reaped_) {
      ::kill(-pid_, SIGTERM);
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
      }
      remove_group(pid_);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
    }
  }

  Result<std::size_t> read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(output_.get(), buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return Error{describe_errno(errno, "read")};
    }
  }

  Result<ExitStatus> wait() override {
    // Wait without reaping, so that terminate() never signals a pid that the
    // system may already have handed to another process.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    if (!reaped_) {
      remove_group(pid_);
      status_ = reap(pid_);
      reaped_ = true;
    }
    return status_;
  }

  bool has_exited() override {
    std::lock_guard lock(mutex_);
    if (reaped_) return true;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid != 0;
  }

  // The whole group: while the leader is not reaped, its id is the group's.
  void terminate() override {
    std::lock_guard lock(mutex_);
    if (!reaped_) ::kill(-pid_, SIGTERM);
  }

  void kill() override {
    std::lock_guard lock(mutex_);
    if (!reaped_) ::kill(-pid_, SIGKILL);
  }

 private:
  const pid_t pid_;
  Fd output_;
  std::mutex mutex_;
  bool reaped_ = false;
  Result<ExitStatus> status_ = ExitStatus{0};
};

}  // namespace

void end_all_children() { kill_all_groups(); }

void end_children_on_signals() {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = end_children_and_reraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

std::optional<std::filesystem::path> startable_folder(const std::filesystem::path& wanted) { return wanted; }

Result<std::unique_ptr<MergedChild>> start_merged(const MergedSpawn& spawn_request) {
  auto pipe = make_pipe();
  if (!pipe) return Error{pipe.error()};
  auto& [read_end, write_end] = pipe.value();

  const std::filesystem::path& folder = spawn_request.working_dir;
  spawn_support::ChildSetup setup{folder, true, {{write_end.get(), STDOUT_FILENO}, {write_end.get(), STDERR_FILENO}}};
  // The lock goes down as descriptor 3; a copy above it first, so that the
  // copy onto 3 is a real one that clears close-on-exec.
  Fd lock_copy;
  if (spawn_request.inherited_lock >= 0) {
    lock_copy.reset(::fcntl(static_cast<int>(spawn_request.inherited_lock), F_DUPFD_CLOEXEC, INHERITED_LOCK_FD + 1));
    if (lock_copy.get() < 0) return Error{describe_errno(errno, "fcntl")};
    setup.copies.emplace_back(lock_copy.get(), INHERITED_LOCK_FD);
    setup.lowest_stray = INHERITED_LOCK_FD + 1;
  }

  auto pid = spawn(spawn_request.args, setup, false);
  if (!pid) {
    // The change of folder fails in the child, with the same errno as a
    // missing program: say which it was.
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return Error{describe_errno(ENOENT, path_bytes(folder))};
    return Error{pid.error()};
  }
  write_end.reset();
  return std::unique_ptr<MergedChild>(std::make_unique<PosixMergedChild>(pid.value(), std::move(read_end)));
}

Result<CapturedRun> run_captured(const std::vector<std::string>& args, const RunLimits& limits) {
  auto out_pipe = make_pipe();
  if (!out_pipe) return Error{out_pipe.error()};
  auto err_pipe = make_pipe();
  if (!err_pipe) return Error{err_pipe.error()};

  const spawn_support::ChildSetup setup{
      {}, false, {{out_pipe->second.get(), STDOUT_FILENO}, {err_pipe->second.get(), STDERR_FILENO}}};
  auto pid = spawn(args, setup, false);
  if (!pid) return Error{pid.error()};
  out_pipe->second.reset();
  err_pipe->second.reset();

  // Both pipes are drained together so that neither can fill up and stall
  // the child.
  CapturedRun run;
  pollfd fds[2] = {{out_pipe->first.get(), POLLIN, 0}, {err_pipe->first.get(), POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_count = 2;
  char buffer[16384];
  std::string failure;
  const bool limited = limits.stop || limits.time_limit.count() > 0;
  const auto deadline = std::chrono::steady_clock::now() + limits.time_limit;
  bool killed = false;
  while (open_count > 0) {
    // A child blocked in open() on a pipe or a hung share writes nothing:
    // with limits, the loop wakes to look at them.
    if (limited && !killed &&
        ((limits.stop && *limits.stop) ||
         (limits.time_limit.count() > 0 && std::chrono::steady_clock::now() >= deadline))) {
      ::kill(-pid.value(), SIGKILL);
      killed = true;
      failure = limits.stop && *limits.stop ? "stopped: " + args[0] : "time limit reached: " + args[0];
    }
    const int ready = ::poll(fds, 2, limited && !killed ? 50 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      failure = describe_errno(errno, "poll");
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  out_pipe->first.reset();
  err_pipe->first.reset();
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid.value()), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  remove_group(pid.value());
  const auto status = reap(pid.value());
  if (!failure.empty()) return Error{failure};
  if (!status) return Error{status.error()};
  run.status = status.value();
  return run;
}

Status start_detached(const std::vector<std::string>& args) {
  auto pid = spawn(args, {{}, true, {}}, true, false);
  if (!pid) return Error{pid.error()};
  // Its exit status is never read; a thread only reaps it.
  std::thread([p = pid.value()] { static_cast<void>(reap(p)); }).detach();
  return Done{};
}

}  // namespace quillmar
