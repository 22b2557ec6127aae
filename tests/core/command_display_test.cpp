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
