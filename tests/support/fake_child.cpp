// A stand-in for ffmpeg and ffprobe in tests. Runs the space-separated steps
// of $FAKE_CHILD_STEPS, then its arguments, as a small script; anything that
// is not a step (ffmpeg's own options) is ignored. The steps:
//   out:TEXT    write TEXT to stdout (C escapes \n \r \t \\ \xHH)
//   err:TEXT    write TEXT to stderr
//   lines:N     write N numbered lines of about 80 characters
//   long:N      write N bytes of "x" with no line break
//   pid         write "pid N" and a newline
//   grandchild:MS  start a copy of itself that sleeps MS, write
//               "grandchild PID" and a newline, and wait for it (a wrapper)
//   sleep:MS    sleep
//   meet:N      wait until N children have met beside the working folder, or
//               exit with 9 after 20 s
//   ignore-term ignore SIGTERM from now on
//   cwd         write the working folder and a newline
//   args        write every argument after "args" followed by NUL, then stop
//   fds         write the open descriptor numbers above 2, space-separated
//   stdin       write "null" if standard input is at its end at once
//   touch:NAME  create an empty file in the working folder
//   mimic       write what ffmpeg's arguments ask for: the first segment and,
//               for the HLS muxer, a playlist naming it
//   kill:SIG    kill itself with a signal
//   exit:N      exit with code N
#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/fake_child_outputs.hpp"

namespace {

std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s != '\\' || !s[1]) {
      out += *s;
      continue;
    }
    ++s;
    switch (*s) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        const char hex[3] = {s[1], s[1] ? s[2] : '\0', '\0'};
        out += static_cast<char>(std::strtol(hex, nullptr, 16));
        s += 2;
        break;
      }
      default:
        out += *s;
    }
  }
  return out;
}

void write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) std::exit(99);
    done += static_cast<std::size_t>(n);
  }
}

void create(const std::string& path, const std::string& content) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
}

void mimic(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-hls_segment_filename") == 0 && i + 2 < argc) {
      const std::string segment = first_segment(argv[i + 1], false);
      create(segment, SEGMENT_CONTENT);
      const std::size_t slash = segment.rfind('/');
      create(argv[i + 2], playlist_of(segment.substr(slash == std::string::npos ? 0 : slash + 1)));
      return;
    }
    if (std::strcmp(argv[i], "-segment_format") == 0) {
      create(first_segment(argv[argc - 1], true), SEGMENT_CONTENT);
      return;
    }
  }
}

bool starts(const char* arg, const char* prefix, const char** rest) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(arg, prefix, n) != 0) return false;
  *rest = arg + n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> steps;
  if (const char* env = std::getenv("FAKE_CHILD_STEPS")) {
    std::string all(env);
    for (std::size_t begin = 0, end; begin < all.size(); begin = end + 1) {
      end = all.find(' ', begin);
      if (end == std::string::npos) end = all.size();
      if (end > begin) steps.push_back(all.substr(begin, end - begin));
    }
  }
  std::vector<char*> args{argv[0]};
  for (std::string& step : steps) args.push_back(step.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  argc = static_cast<int>(args.size());
  argv = args.data();
  for (int i = 1; i < argc; ++i) {
    const char* rest = nullptr;
    const char* arg = argv[i];
    if (starts(arg, "out:", &rest)) {
      write_all(1, unescape(rest));
    } else if (starts(arg, "err:", &rest)) {
      write_all(2, unescape(rest));
    } else if (starts(arg, "long:", &rest)) {
      const std::string chunk(65536, 'x');
      for (long left = std::atol(rest); left > 0; left -= static_cast<long>(chunk.size()))
        write_all(1, chunk.substr(0, static_cast<std::size_t>(std::min<long>(left, static_cast<long>(chunk.size())))));
    } else if (starts(arg, "lines:", &rest)) {
      const long count = std::atol(rest);
      std::string chunk;
      for (long n = 0; n < count; ++n) {
        chunk += "line " + std::to_string(n) + " " + std::string(70, 'x') + "\n";
        if (chunk.size() > 60000) {
          write_all(1, chunk);
          chunk.clear();
        }
      }
      write_all(1, chunk);
    } else if (std::strcmp(arg, "pid") == 0) {
      write_all(1, "pid " + std::to_string(::getpid()) + "\n");
    } else if (starts(arg, "grandchild:", &rest)) {
      const std::string sleep = std::string("sleep:") + rest;
      const pid_t pid = ::fork();
      if (pid == 0) {
        // As ffmpeg does, the real program takes SIGTERM whatever the wrapper
        // ignores; it says it is there only then.
        ::signal(SIGTERM, SIG_DFL);
        write_all(1, "grandchild " + std::to_string(::getpid()) + "\n");
        ::unsetenv("FAKE_CHILD_STEPS");
        ::execl("/proc/self/exe", argv[0], sleep.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    } else if (starts(arg, "meet:", &rest)) {
      if (!meet(std::atol(rest), std::to_string(::getpid()))) return 9;
    } else if (starts(arg, "sleep:", &rest)) {
      ::usleep(static_cast<useconds_t>(std::atol(rest)) * 1000);
    } else if (std::strcmp(arg, "ignore-term") == 0) {
      ::signal(SIGTERM, SIG_IGN);
    } else if (std::strcmp(arg, "cwd") == 0) {
      char buffer[PATH_MAX];
      if (::getcwd(buffer, sizeof buffer)) write_all(1, std::string(buffer) + "\n");
    } else if (std::strcmp(arg, "args") == 0) {
      for (int k = i + 1; k < argc; ++k) write_all(1, std::string(argv[k]) + '\0');
      return 0;
    } else if (std::strcmp(arg, "fds") == 0) {
      std::string list;
      if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
          const int fd = std::atoi(e->d_name);
          if (e->d_name[0] != '.' && fd > 2 && fd != own) list += std::to_string(fd) + " ";
        }
        ::closedir(d);
      }
      write_all(1, list + "\n");
    } else if (std::strcmp(arg, "stdin") == 0) {
      char c;
      if (::read(0, &c, 1) == 0) write_all(1, "null\n");
    } else if (starts(arg, "touch:", &rest)) {
      if (FILE* f = std::fopen(rest, "wb")) std::fclose(f);
    } else if (std::strcmp(arg, "mimic") == 0) {
      mimic(argc, argv);
    } else if (starts(arg, "kill:", &rest)) {
      ::kill(::getpid(), std::atoi(rest));
      ::pause();
    } else if (starts(arg, "exit:", &rest)) {
      return std::atoi(rest);
    }
  }
  return 0;
}
