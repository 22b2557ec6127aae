/*
 * Starts a child with posix_spawn, or with posix_spawnp when the program is searched for in PATH.
 * The requested setup becomes an ordered list of file actions, and the attributes carry the signal
 * and process group settings; both are only recorded here and take effect in the child. Two
 * wrapper classes release these objects on every return path.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "base/os/posix_spawn_support.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"

extern char** environ;

namespace quillmar::spawn_support {

namespace {

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Children start with default signal dispositions and an empty mask, whatever
// this process (or the thread that spawns) has changed.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    // A group of its own (led by the child) holds the child's whole tree.
    posix_spawnattr_setpgroup(&attributes_, 0);
    // Each attribute set above takes effect only when its flag is given here.
    posix_spawnattr_setflags(&attributes_, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                              POSIX_SPAWN_SETPGROUP | extra_spawn_flags()));
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

Result<pid_t> posix_spawn_child(const std::string& program, const std::vector<char*>& argv, const ChildSetup& setup,
                                bool search_path) {
  FileActions actions;
  if (!setup.folder.empty()) {
    // Only recording the change can fail here; a folder that cannot be entered shows up in the
    // spawn's own result.
    if (const int rc = posix_spawn_file_actions_addchdir_np(actions.get(), setup.folder.c_str()); rc != 0)
      return Error{describe_errno(rc, path_bytes(setup.folder))};
  }
  if (setup.null_input) posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Copies run in list order, and a dup2 onto a different number leaves the target open across
  // exec.
  for (const auto& [from, to] : setup.copies) posix_spawn_file_actions_adddup2(actions.get(), from, to);
  // Comes last because the sources of the copies may be among the descriptors it closes.
  close_stray_descriptors(actions.get(), setup.lowest_stray);
  SpawnAttributes attributes;
  pid_t pid = -1;
  const int rc = search_path
                     ? ::posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ)
                     : ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  // The spawn calls return the error number itself and do not report it through errno.
  if (rc != 0) return Error{describe_errno(rc, argv[0])};
  return pid;
}

}  // namespace quillmar::spawn_support
