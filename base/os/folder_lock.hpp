#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmar {

// An exclusive, advisory lock on a folder, held through a lock file in it
// that stays there; the system releases the lock when the holder ends,
// however it ends. Implemented in folder_lock_posix.cpp (flock) and
// folder_lock_win.cpp (LockFileEx).
class FolderLock {
 public:
  static constexpr const char* FILE_NAME = ".quillmar.lock";

  struct Attempt;
  // Never waits: another holder means busy.
  static Attempt take(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) { other.handle_ = NO_HANDLE; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // The descriptor (POSIX) or handle (Windows) that holds the lock.
  std::intptr_t native_handle() const { return handle_; }

 private:
  static constexpr std::intptr_t NO_HANDLE = -1;
  explicit FolderLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

struct FolderLock::Attempt {
  std::optional<FolderLock> lock;
  bool busy = false;  // another holder has it
  std::string error;  // otherwise, why the lock file could not be had
};

}  // namespace quillmar
