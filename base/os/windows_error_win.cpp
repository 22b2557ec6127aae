/*
 * Joins the system's text for an error code to the caller's words.
 */
#include <windows.h>

#include <string>

#include "base/os/windows_error.hpp"
#include "base/wide_text.hpp"

namespace quillmar {

std::string describe_windows_error(unsigned long error, const std::string& what) {
  wchar_t* message = nullptr;
  // The system allocates the text and stores its address in message, hence the cast and the
  // LocalFree.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // A code without a text is still reported, by its number.
  std::wstring text = n ? std::wstring(message, n) : L"Windows error " + std::to_wstring(error);
  if (message) LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return wide_to_bytes(std::wstring_view(text)) + ": " + what;
}

}  // namespace quillmar
