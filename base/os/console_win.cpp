/*
 * Gives a command-line program its arguments, its output and its stop requests through Win32.
 * Callers see UTF-8 throughout; UTF-16 appears only towards the system. A stop handler is kept in
 * one static object, from which the console event callback calls it.
 */
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <functional>
#include <string>

#include "base/os/console.hpp"
#include "base/path_text.hpp"
#include "base/wide_text.hpp"

namespace quillmar::console {

std::vector<std::string> arguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return args;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < count; ++i) args.push_back(path_bytes(std::filesystem::path(wide[i])));
  ::LocalFree(wide);
  return args;
}

bool error_is_terminal() {
  DWORD mode = 0;
  // GetConsoleMode fails on a pipe or a file, which is what tells a console apart.
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

namespace {

void write_to(DWORD which, std::string_view utf8) {
  const HANDLE handle = ::GetStdHandle(which);
  // A program started without standard handles gets null here, and its output is dropped.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = bytes_to_wide<wchar_t>(utf8);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // A pipe or a file gets the UTF-8 bytes.
  while (!utf8.empty()) {
    DWORD written = 0;
    // Giving up when nothing was written keeps this from looping for ever.
    if (!::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0) return;
    utf8.remove_prefix(written);
  }
}

std::function<void(int)>& stop_handler() {
  static std::function<void(int)> handler;
  return handler;
}

// Runs on a thread the system creates for the event. TRUE marks the event as handled, so Ctrl+C
// does not end the program by default.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      stop_handler()(130);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the program once this returns: a few seconds for
      // Stop to end ffmpeg and remove what it left half-written.
      stop_handler()(143);
      ::Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void write_out(std::string_view utf8) { write_to(STD_OUTPUT_HANDLE, utf8); }
void write_error(std::string_view utf8) { write_to(STD_ERROR_HANDLE, utf8); }

void on_stop_request(std::function<void(int)> handler) {
  // Stored before the callback is registered, since an event may arrive at once and calling an
  // empty function throws.
  stop_handler() = std::move(handler);
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace quillmar::console
