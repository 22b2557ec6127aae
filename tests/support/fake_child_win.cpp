// The Windows stand-in for ffmpeg in tests; the same steps as the POSIX one
// where they make sense:
//   out:TEXT    write TEXT to stdout (escapes \n \r \\ \xHH)
//   err:TEXT    write TEXT to stderr
//   sleep:MS    sleep
//   cwd         write the working folder (UTF-8) and a newline
//   args        write every argument after "args" (UTF-8) followed by NUL, then stop
//   exit:N      exit with code N (decimal, up to 4294967295)
// Arguments come from the C runtime's parser of the real command line.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

void write(DWORD which, const std::string& data) {
  DWORD written = 0;
  WriteFile(GetStdHandle(which), data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = utf8(argv[i]);
    if (arg.rfind("out:", 0) == 0) {
      write(STD_OUTPUT_HANDLE, unescape(arg.substr(4)));
    } else if (arg.rfind("err:", 0) == 0) {
      write(STD_ERROR_HANDLE, unescape(arg.substr(4)));
    } else if (arg.rfind("sleep:", 0) == 0) {
      Sleep(static_cast<DWORD>(std::stoul(arg.substr(6))));
    } else if (arg == "cwd") {
      wchar_t buffer[MAX_PATH * 4];
      const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
      write(STD_OUTPUT_HANDLE, utf8(std::wstring(buffer, n)) + "\n");
    } else if (arg == "args") {
      for (int k = i + 1; k < argc; ++k) write(STD_OUTPUT_HANDLE, utf8(argv[k]) + std::string(1, '\0'));
      return 0;
    } else if (arg.rfind("exit:", 0) == 0) {
      ExitProcess(static_cast<UINT>(std::stoul(arg.substr(5))));
    }
  }
  return 0;
}
