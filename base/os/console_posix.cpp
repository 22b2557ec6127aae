#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/os/console.hpp"

namespace quillmar::console {

std::vector<std::string> arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

bool error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

namespace {

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe: nobody reads any more
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void write_out(std::string_view utf8) { write_all(STDOUT_FILENO, utf8); }
void write_error(std::string_view utf8) { write_all(STDERR_FILENO, utf8); }

void on_stop_request(std::function<void(int)> handler) {
  // Blocked in every thread started from here on and taken by one that
  // waits for them: the handler runs as ordinary code, not in a signal
  // handler. Children get a clear mask when they are spawned. A reader that
  // went away (SIGPIPE) ends nothing: writes just fail.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, handler = std::move(handler)] {
    for (;;) {
      int signal_number = 0;
      if (::sigwait(&set, &signal_number) == 0) handler(128 + signal_number);
    }
  }).detach();
}

}  // namespace quillmar::console
