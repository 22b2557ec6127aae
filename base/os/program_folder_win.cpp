/*
 * Asks Windows for the running program's path and keeps its folder.
 */
#include <windows.h>

#include <string>

#include "base/os/program_folder.hpp"

namespace quillmar {

std::filesystem::path current_program_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // n equal to the size means a cut path, so the buffer doubles and the call repeats.
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n)).parent_path();
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quillmar
