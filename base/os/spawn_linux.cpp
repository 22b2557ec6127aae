// Linux (glibc) fast paths: one call each, and children bound to us.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/os/posix_spawn_support.hpp"
#include "base/os/system_error.hpp"

namespace quillmar::spawn_support {

namespace {

// Async-signal-safe; one by one where the kernel predates close_range.
void close_from_to(int lowest, int highest) {
  if (lowest > highest) return;
  if (::close_range(static_cast<unsigned>(lowest), static_cast<unsigned>(highest), 0) == 0) return;
  rlimit limit{};
  const rlim_t open_max = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  for (int fd = lowest; fd <= highest && static_cast<rlim_t>(fd) < open_max; ++fd) ::close(fd);
}

[[noreturn]] void report_and_exit(int report) {
  const int error = errno;
  while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// Between fork and exec only async-signal-safe calls: what fails is written
// to `report` as an errno and the child exits.
[[noreturn]] void become(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup,
                         pid_t parent, int report) {
  const auto fail = [report] { report_and_exit(report); };
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &defaults, nullptr);
  if (::setpgid(0, 0) != 0) fail();
  // SIGKILL when the starting thread ends; a parent that died before this
  // line is seen by its successor's id.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
  if (::getppid() != parent) ::_exit(127);
  if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) fail();
  if (setup.null_input) {
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0) fail();
    if (null != STDIN_FILENO) ::close(null);
  }
  for (const auto& [from, to] : setup.copies)
    if (::dup2(from, to) < 0) fail();
  // The report pipe, above lowest_stray, closes on exec by itself.
  close_from_to(setup.lowest_stray, report - 1);
  close_from_to(report + 1, INT_MAX);
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  ::execv(program.c_str(), argv.data());
  report_and_exit(report);
}

// fork and exec, since posix_spawn cannot set a parent-death signal.
Result<pid_t> start_bound(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup) {
  auto report = cloexec_pipe();
  if (!report) return Error{report.error()};
  const int read_end = report->first;
  // Above every descriptor the child sets up, so that no copy lands on it.
  const int write_end = ::fcntl(report->second, F_DUPFD_CLOEXEC, setup.lowest_stray);
  ::close(report->second);
  if (write_end < 0) {
    const int error = errno;
    ::close(read_end);
    return Error{describe_errno(error, "fcntl")};
  }
  const pid_t parent = ::getpid();
  // No handler of ours may run in the child before its dispositions are reset.
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) become(program, argv, setup, parent, write_end);
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(write_end);
  if (pid < 0) {
    ::close(read_end);
    return Error{describe_errno(fork_error, "fork")};
  }
  // The pipe closes on exec: nothing read means the program runs.
  int error = 0;
  ssize_t n = 0;
  while ((n = ::read(read_end, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(read_end);
  if (n != static_cast<ssize_t>(sizeof error)) return pid;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return Error{describe_errno(error, argv[0])};
}

}  // namespace

Result<pid_t> start_child(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup,
                          bool search_path, bool bound) {
  if (bound && !search_path) return start_bound(program, argv, setup);
  return posix_spawn_child(program, argv, setup, search_path);
}

Result<std::pair<int, int>> cloexec_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error{describe_errno(errno, "pipe")};
  return std::pair{fds[0], fds[1]};
}

short extra_spawn_flags() { return 0; }

void close_stray_descriptors(posix_spawn_file_actions_t* actions, int lowest) {
  posix_spawn_file_actions_addclosefrom_np(actions, lowest);
}

}  // namespace quillmar::spawn_support
