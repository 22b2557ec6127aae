// Stands in for the program in tests of what may outlive it: takes the lock
// of FOLDER, starts PROGRAM (the fake child) as a wrapper whose own child
// sleeps, hands the lock down to it, writes "keeper K" and passes on the
// wrapper's "pid C" and "grandchild G" lines, and then ends as told:
//   child_keeper FOLDER PROGRAM close   ends its children's trees and exits 0,
//                                       as the program does when its window closes
//   child_keeper FOLDER PROGRAM wait    waits for a signal
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/os/folder_lock.hpp"
#include "base/os/process.hpp"

namespace {

int keep(char** argv) {
  quillmar::end_children_on_signals();
  auto locked = quillmar::FolderLock::take(argv[1]);
  if (!locked.lock) return 3;
  auto child =
      quillmar::start_merged({{argv[2], "pid", "ignore-term", "grandchild:600000"}, {}, locked.lock->native_handle()});
  if (!child) return 4;
  std::string said = "keeper " + std::to_string(::getpid()) + "\n";
  char c = 0;
  for (int lines = 0; lines < 2;) {
    const auto n = child.value()->read(&c, 1);
    if (!n || n.value() != 1) break;
    said += c;
    lines += c == '\n';
  }
  if (::write(STDOUT_FILENO, said.data(), said.size()) < 0) return 5;
  if (std::strcmp(argv[3], "close") == 0) {
    quillmar::end_all_children();
    return 0;
  }
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  try {
    return keep(argv);
  } catch (...) {
    return 6;
  }
}
