#include <windows.h>

#include <shellapi.h>

#include "base/os/file_manager.hpp"
#include "base/os/windows_error.hpp"
#include "base/path_text.hpp"

namespace quillmar {

Status open_in_file_manager(const std::filesystem::path& folder) {
  // No verb: the shell's default action for a folder. ShellExecuteExW sets
  // a real Win32 code on failure; ShellExecuteW's SE_ERR values are not
  // Win32 codes and read as the wrong reason.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return Error{describe_windows_error(GetLastError(), path_display(folder))};
  return Done{};
}

}  // namespace quillmar
