#include <windows.h>

#include <shellapi.h>

#include "base/file_manager.hpp"
#include "base/path_text.hpp"
#include "base/windows_error.hpp"

namespace quillmar {

Status open_in_file_manager(const std::filesystem::path& folder) {
  // No verb: the shell's default action for a folder.
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) return Error{describe_windows_error(static_cast<DWORD>(result), path_display(folder))};
  return Done{};
}

}  // namespace quillmar
