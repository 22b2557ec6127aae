// The Windows stand-in for ffmpeg in tests; the same steps as the POSIX one
// where they make sense. The space-separated steps of %FAKE_CHILD_STEPS% run
// first, then the arguments:
//   out:TEXT    write TEXT to stdout (escapes \n \r \\ \xHH)
//   err:TEXT    write TEXT to stderr
//   lines:N     write N numbered lines of about 80 characters
//   long:N      write N bytes of "x" with no line break
//   grandchild:MS  start a copy of itself that sleeps MS, write
//               "grandchild PID" and a newline, and wait for it (a wrapper)
//   sleep:MS    sleep
//   meet:N      wait until N children have met beside the working folder, or
//               exit with 9 after 20 s
//   touch:NAME  create an empty file in the working folder
//   mimic       write what ffmpeg's arguments ask for: the first segment and,
//               for the HLS muxer, a playlist naming it
//   cwd         write the working folder (UTF-8) and a newline
//   args        write every argument after "args" (UTF-8) followed by NUL, then stop
//   exit:N      exit with code N (decimal, up to 4294967295)
// Arguments come from the C runtime's parser of the real command line.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/wide_text.hpp"
#include "support/fake_child_outputs.hpp"

namespace {

std::string utf8(const std::wstring& text) { return quillmar::wide_to_bytes(std::wstring_view(text)); }

std::wstring wide(const std::string& text) { return quillmar::bytes_to_wide<wchar_t>(text); }

std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'n')
      out += '\n';
    else if (c == 'r')
      out += '\r';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

void create(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

void mimic(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-hls_segment_filename" && i + 2 < args.size()) {
      const std::string segment = first_segment(args[i + 1], false);
      create(segment, SEGMENT_CONTENT);
      const std::size_t slash = segment.find_last_of("/\\");
      create(args[i + 2], playlist_of(segment.substr(slash == std::string::npos ? 0 : slash + 1)));
      return;
    }
    if (args[i] == "-segment_format") {
      create(first_segment(args.back(), true), SEGMENT_CONTENT);
      return;
    }
  }
}

void write(DWORD which, const std::string& data) {
  DWORD written = 0;
  WriteFile(GetStdHandle(which), data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  if (const wchar_t* env = _wgetenv(L"FAKE_CHILD_STEPS")) {
    const std::string all = utf8(env);
    for (std::size_t begin = 0, end; begin < all.size(); begin = end + 1) {
      end = std::min(all.find(' ', begin), all.size());
      if (end > begin) args.push_back(all.substr(begin, end - begin));
    }
  }
  for (int i = 1; i < argc; ++i) args.push_back(utf8(argv[i]));

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("out:", 0) == 0) {
      write(STD_OUTPUT_HANDLE, unescape(arg.substr(4)));
    } else if (arg.rfind("err:", 0) == 0) {
      write(STD_ERROR_HANDLE, unescape(arg.substr(4)));
    } else if (arg.rfind("grandchild:", 0) == 0) {
      wchar_t own[MAX_PATH];
      GetModuleFileNameW(nullptr, own, MAX_PATH);
      std::wstring command = L"\"" + std::wstring(own) + L"\" sleep:" + wide(arg.substr(11));
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process{};
      if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        write(STD_OUTPUT_HANDLE, "grandchild " + std::to_string(process.dwProcessId) + "\n");
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
      }
    } else if (arg.rfind("long:", 0) == 0) {
      const std::string chunk(65536, 'x');
      for (unsigned long long left = std::stoull(arg.substr(5)); left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(left, chunk.size()));
        write(STD_OUTPUT_HANDLE, chunk.substr(0, n));
        left -= n;
      }
    } else if (arg.rfind("lines:", 0) == 0) {
      const unsigned long count = std::stoul(arg.substr(6));
      std::string chunk;
      for (unsigned long n = 0; n < count; ++n) {
        chunk += "line " + std::to_string(n) + " " + std::string(70, 'x') + "\n";
        if (chunk.size() > 60000) {
          write(STD_OUTPUT_HANDLE, chunk);
          chunk.clear();
        }
      }
      write(STD_OUTPUT_HANDLE, chunk);
    } else if (arg.rfind("touch:", 0) == 0) {
      create(arg.substr(6), "");
    } else if (arg == "mimic") {
      mimic(args);
    } else if (arg.rfind("meet:", 0) == 0) {
      if (!meet(std::stol(arg.substr(5)), std::to_string(GetCurrentProcessId()))) return 9;
    } else if (arg.rfind("sleep:", 0) == 0) {
      Sleep(static_cast<DWORD>(std::stoul(arg.substr(6))));
    } else if (arg == "cwd") {
      wchar_t buffer[MAX_PATH * 4];
      const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
      write(STD_OUTPUT_HANDLE, utf8(std::wstring(buffer, n)) + "\n");
    } else if (arg == "args") {
      for (std::size_t k = i + 1; k < args.size(); ++k) write(STD_OUTPUT_HANDLE, args[k] + std::string(1, '\0'));
      return 0;
    } else if (arg.rfind("exit:", 0) == 0) {
      ExitProcess(static_cast<UINT>(std::stoul(arg.substr(5))));
    }
  }
  return 0;
}
