/*
 * Turns a Windows error code into one UTF-8 line, the system's message followed by the caller's
 * own words. The message is fetched as UTF-16, trimmed at its end and only then converted.
 */
#include <windows.h>

#include <string>

#include "base/windows_error.hpp"

namespace quillmar {

namespace {

std::string narrow(std::wstring_view text) {
  // WideCharToMultiByte fails on a zero length, so empty text returns early.
  if (text.empty()) return {};
  // This call only measures; with an explicit input length, n includes no terminating null.
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string describe_windows_error(unsigned long error, const std::string& what) {
  wchar_t* message = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = n ? std::wstring(message, n) : L"Windows error " + std::to_wstring(error);
  // The system allocated this buffer, and text already holds its own copy.
  if (message) LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return narrow(text) + ": " + what;
}

}  // namespace quillmar
