// Waits for a top-level window with the given title to be shown, then closes
// it the way a user does (WM_CLOSE), for tests of the Windows program:
//   window_probe TITLE SECONDS [close]
// Exit code 0 when the window was seen (and asked to close), 1 otherwise.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const int seconds = _wtoi(argv[2]);
  const bool close = argc > 3 && std::wcscmp(argv[3], L"close") == 0;
  for (int waited = 0; waited < seconds * 10; ++waited) {
    HWND window = FindWindowW(nullptr, argv[1]);
    if (window && IsWindowVisible(window)) {
      if (close) PostMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    }
    Sleep(100);
  }
  return 1;
}
