#include <gtest/gtest.h>

#include <cstdio>

#include "base/command_line.hpp"
#include "support/command_line_parsers.hpp"

using namespace quillmar;
using Args = std::vector<std::string>;

namespace {

const Args AWKWARD{"",           "plain",
                   "two words",  "it's",
                   "say \"hi\"", "$HOME",
                   "`id`",       "100%",
                   "a\nb",       "视频 名.mp4",
                   "-x",         "\xff\xfe",
                   "tab\there",  "back\\slash\\",
                   "\\\"",       "a\\\\\"b",
                   "end\\",      "'",
                   "\"",         "*?[]",
                   "~user",      "C:\\My Videos\\a.mp4"};

Args run_through_shell(const std::string& command_line) {
  const std::string script = "printf '%s\\0' " + command_line;
  const std::string quoted = quote_argument(script, Platform::posix);
  FILE* pipe = ::popen(("/bin/sh -c " + quoted).c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  Args args;
  std::size_t begin = 0;
  for (std::size_t end; (end = out.find('\0', begin)) != std::string::npos; begin = end + 1)
    args.push_back(out.substr(begin, end - begin));
  return args;
}

}  // namespace

TEST(FormatCommand, PosixQuotingRoundTripsThroughTheShell) {
  if (HOST_PLATFORM == Platform::windows) GTEST_SKIP() << "needs a POSIX shell";
  EXPECT_EQ(run_through_shell(format_command(AWKWARD, Platform::posix)), AWKWARD);
}

TEST(FormatCommand, WindowsQuotingRoundTripsThroughTheRuntimeRules) {
  EXPECT_EQ(parse_windows(format_command(AWKWARD, Platform::windows)), AWKWARD);
}

TEST(FormatCommand, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(format_command({"C:\\My Videos\\a.mp4", "C:\\v\\a.mp4", ""}, Platform::windows),
            "\"C:\\My Videos\\a.mp4\" C:\\v\\a.mp4 \"\"");
  EXPECT_EQ(format_command({"/v/视频.mp4", "a@b%c+d=e:f,g./h-i_j", "it's"}, Platform::posix),
            "'/v/视频.mp4' a@b%c+d=e:f,g./h-i_j 'it'\"'\"'s'");
  EXPECT_EQ(format_command({"a\"b", "x\\\"y", "tail\\ x\\"}, Platform::windows), "a\\\"b x\\\\\\\"y \"tail\\ x\\\\\"");
}

TEST(FormatCommand, CmdExpandsNoVariableInAWindowsLine) {
  struct Case {
    const char* line;
    const char* guarded;
  };
  const Case cases[] = {
      // No name cmd could look up: the line is the child's own.
      {"ffmpeg -i C:\\v\\a.mp4 -hls_segment_filename \"C:\\v w\\a_%05d.ts\" p.m3u8",
       "ffmpeg -i C:\\v\\a.mp4 -hls_segment_filename \"C:\\v w\\a_%05d.ts\" p.m3u8"},
      {"a 50% off %", "a 50% off %"},
      {"%%", "%%"},
      {"C:\\%\\%", "C:\\%\\%"},
      // Outside quotes a caret, inside a pair of quotes, around one letter.
      {"C:\\%TEMP%\\a.mp4", "C:\\%^TEMP%\\a.mp4"},
      {"\"C:\\%USERPROFILE%\\x y\"", "\"C:\\%\"U\"SERPROFILE%\\x y\""},
      {"%PATH:~0,5% %PROGRAMFILES(X86)%", "%^PATH:~0,5% %^PROGRAMFILES(X86)%"},
      // The letter is one no backslash stands before.
      {"%\\a\\b%", "%\\a\\b%"},
      {"%\\ab%", "%\\a^b%"},
      // Each pair in a run of percent signs.
      {"%A%B%C%", "%^A%^B%^C%"},
  };
  for (const Case& c : cases) EXPECT_EQ(guard_cmd_variables(c.line), c.guarded) << c.line;
}

namespace {

// What a program started from cmd receives: cmd drops each caret outside
// quotes and keeps the character after it.
std::string as_cmd_passes_it(const std::string& line) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!quoted && line[i] == '^' && i + 1 < line.size()) {
      out += line[++i];
      continue;
    }
    if (line[i] == '"') quoted = !quoted;
    out += line[i];
  }
  return out;
}

}  // namespace

TEST(FormatCommand, GuardedWindowsLinesReadBackTheSame) {
  const Args args{"C:\\%USERPROFILE%\\视频 1\\a.mp4", "%TEMP%", "x%HOME%\\", "\"%q%\"", "a b%c%d e", "%1%\\%2%"};
  EXPECT_EQ(parse_windows(as_cmd_passes_it(guard_cmd_variables(format_command(args, Platform::windows)))), args);
}
