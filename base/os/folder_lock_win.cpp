/*
 * Takes the folder's lock with LockFileEx on a hidden file inside it; the handle holds the lock
 * until the destructor closes it.
 */
#include <windows.h>

#include "base/os/folder_lock.hpp"
#include "base/os/windows_error.hpp"
#include "base/path_text.hpp"

namespace quillmar {

FolderLock::Attempt FolderLock::take(const std::filesystem::path& folder) {
  Attempt attempt;
  const std::filesystem::path file = folder / FILE_NAME;
  // Sharing everything lets a second holder open the file too, so it fails at the lock and reads
  // as busy, not as an open error.
  HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    attempt.error = describe_windows_error(GetLastError(), path_display(file));
    return attempt;
  }
  // Zeroed, so the locked range starts at offset 0; an empty file can be locked as well.
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD reason = GetLastError();
    CloseHandle(handle);
    attempt.busy = reason == ERROR_LOCK_VIOLATION;
    attempt.error = describe_windows_error(reason, path_display(file));
    return attempt;
  }
  attempt.lock.emplace(FolderLock(reinterpret_cast<std::intptr_t>(handle)));
  return attempt;
}

FolderLock::~FolderLock() {
  if (handle_ != NO_HANDLE) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace quillmar
