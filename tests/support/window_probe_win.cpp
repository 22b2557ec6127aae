// Drives the Windows program from outside, as a user at the keyboard would,
// for checks of the shipped zip under Wine:
//   window_probe TITLE SECONDS            wait for the window
//   window_probe TITLE SECONDS close      wait for it, close it (WM_CLOSE) and
//                                         wait until it is gone
//   window_probe TITLE SECONDS slice FILE [chinese] [strict] [keep | running]
//                                         wait for it, pick FILE with "单文件"
//                                         in the system's file dialog, (tick
//                                         the strict switch,) press "开始切片",
//                                         wait for the "完成" box, then close
//                                         the box and (unless "keep") the
//                                         window; with "running", return as
//                                         soon as the batch has started;
//                                         with "chinese", the dialog's buttons
//                                         must read 打开 and 取消
// Exit code 0 when every step happened, 1 otherwise (the step is printed).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int seconds_left = 0;

HWND wait_for_window(const wchar_t* title) {
  for (; seconds_left * 10 > 0; --seconds_left) {
    for (int tick = 0; tick < 10; ++tick) {
      HWND window = FindWindowW(nullptr, title);
      if (window && IsWindowVisible(window)) return window;
      Sleep(100);
    }
  }
  return nullptr;
}

bool wait_until_gone(HWND window) {
  for (int tick = 0; tick < seconds_left * 10; ++tick) {
    if (!IsWindow(window) || !IsWindowVisible(window)) return true;
    Sleep(100);
  }
  return false;
}

// Key presses go to the window's queue; Qt hands them to its focus widget.
void press(HWND window, WPARAM key, int times = 1) {
  for (int i = 0; i < times; ++i) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    Sleep(100);
  }
}

HWND first_edit = nullptr;
BOOL CALLBACK find_edit(HWND child, LPARAM) {
  wchar_t name[32];
  GetClassNameW(child, name, 32);
  if (std::wcscmp(name, L"Edit") == 0 && IsWindowVisible(child) && IsWindowEnabled(child)) {
    first_edit = child;
    return FALSE;
  }
  return TRUE;
}

int fail(const char* step) {
  std::fprintf(stderr, "window_probe: %s\n", step);
  return 1;
}

std::string utf8(const wchar_t* text) {
  std::string bytes(std::wcslen(text) * 3, '\0');
  bytes.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(),
                                                            static_cast<int>(bytes.size()) + 1, nullptr, nullptr)) -
               1);
  return bytes;
}

// A button's text contains `expected` (an accelerator such as "(&O)" may follow).
bool button_reads(HWND dialog, int id, const wchar_t* expected) {
  wchar_t text[64] = L"";
  GetWindowTextW(GetDlgItem(dialog, id), text, 64);
  std::fprintf(stderr, "window_probe: the file dialog's button %d reads \"%s\"\n", id, utf8(text).c_str());
  return std::wcsstr(text, expected) != nullptr;
}

// The window's tab stops after "单文件": three buttons, the output folder,
// "打开", duration, extension, prefix, two switches, the playlist name, the
// strict switch, the ffmpeg field, "选择" and "开始切片".
constexpr int TABS_FROM_PICK_TO_STRICT = 12;
constexpr int TABS_FROM_STRICT_TO_START = 3;

struct SliceOptions {
  bool chinese = false;
  bool strict = false;
  bool keep = false;
  bool running = false;
};

int slice(HWND window, const wchar_t* file, SliceOptions options) {
  SetForegroundWindow(window);
  // The read-only summary holds the focus first; "单文件" is next.
  press(window, VK_TAB);
  press(window, VK_SPACE);
  HWND dialog = wait_for_window(L"选择视频文件");
  if (!dialog) return fail("the file dialog did not open");
  if (options.chinese && !(button_reads(dialog, IDOK, L"打开") && button_reads(dialog, IDCANCEL, L"取消")))
    return fail("the file dialog's buttons are not in Chinese");
  EnumChildWindows(dialog, find_edit, 0);
  if (!first_edit) return fail("the file dialog has no name field");
  SendMessageW(first_edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file));
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  if (!wait_until_gone(dialog)) return fail("the file dialog did not close");
  Sleep(500);
  press(window, VK_TAB, TABS_FROM_PICK_TO_STRICT);
  if (options.strict) press(window, VK_SPACE);
  press(window, VK_TAB, TABS_FROM_STRICT_TO_START);
  press(window, VK_SPACE);
  if (options.running) return 0;
  HWND done = wait_for_window(L"完成");
  if (!done) return fail("no \"完成\" box");
  PostMessageW(done, WM_CLOSE, 0, 0);
  if (!wait_until_gone(done)) return fail("the box did not close");
  if (!options.keep) PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  seconds_left = _wtoi(argv[2]);
  const std::wstring action = argc > 3 ? argv[3] : L"";
  if (action == L"slice" && argc < 5) return 2;
  HWND window = wait_for_window(argv[1]);
  if (!window) return fail("the window did not come up");
  if (action == L"close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!wait_until_gone(window)) return fail("the window did not close");
  }
  if (action == L"slice") {
    SliceOptions options;
    for (int i = 5; i < argc; ++i) {
      options.chinese = options.chinese || std::wcscmp(argv[i], L"chinese") == 0;
      options.strict = options.strict || std::wcscmp(argv[i], L"strict") == 0;
      options.keep = options.keep || std::wcscmp(argv[i], L"keep") == 0;
      options.running = options.running || std::wcscmp(argv[i], L"running") == 0;
    }
    return slice(window, argv[4], options);
  }
  return 0;
}
