#include <windows.h>

#include <cerrno>
#include <cstring>

#include "base/os/system_error.hpp"
#include "base/os/windows_error.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace {

// The Win32 code whose text says what an errno value from the C runtime
// says; the runtime's own texts are only ever English.
DWORD windows_code_for(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOTDIR:
      return ERROR_DIRECTORY;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
      return ERROR_BUSY;
    case EMFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
      return ERROR_GEN_FAILURE;
    default:
      return ERROR_SUCCESS;
  }
}

}  // namespace

std::string describe_errno(int error, std::string_view what) {
  if (const DWORD code = windows_code_for(error)) return describe_windows_error(code, valid_utf8(what));
  return valid_utf8(std::strerror(error)) + ": " + valid_utf8(what);
}

// Windows' own codes get the system's text in the user's language.
std::string describe(const std::error_code& error, std::string_view what) {
  if (error.category() == std::system_category())
    return describe_windows_error(static_cast<unsigned long>(error.value()), valid_utf8(what));
  if (error.category() == std::generic_category()) return describe_errno(error.value(), what);
  return valid_utf8(error.message()) + ": " + valid_utf8(what);
}

}  // namespace quillmar
