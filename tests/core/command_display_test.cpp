/*
 * Checks that a command line built for display gives back the same arguments once a shell or the
 * Windows runtime has parsed it. Formatted text goes through a real POSIX shell or through parsing
 * helpers, and the result is compared with the original list. On Windows there is a second step
 * after quoting, which keeps cmd from expanding %NAME%. The last test runs a displayed command for
 * real and reads back the working folder and arguments its child reports.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "base/command_line.hpp"
#include "base/path_text.hpp"
#include "ffmpeg/command.hpp"
#include "support/command_line_parsers.hpp"
#include "support/environment.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
using Args = std::vector<std::string>;

namespace {

// Each entry strains a quoting rule: the empty string, a newline, bytes that are not UTF-8, globs,
// a leading tilde, and backslashes before a quote or at the end. None holds a NUL, which
// run_through_shell uses as separator.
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

// printf repeats its format for every argument and ends each with a NUL, so empty arguments and
// newlines survive the trip. Two shells are involved: the one popen starts strips the quoting of
// the whole script, and the inner /bin/sh parses the command line under test.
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
  // Every NUL closes one argument, so two in a row yield an empty string.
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

// cmd replaces %NAME% before it handles quotes and carets, so quoting alone does not help. A
// character put after the first percent sign changes the name looked up: %^TEMP% asks for ^TEMP,
// and the caret is dropped later. Inside quotes a caret would stay, hence the closed and reopened
// quotes around U.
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
    // The character after a caret is copied unexamined, so an escaped quote does not switch the
    // quoted state. A caret at the very end is kept.
    if (!quoted && line[i] == '^' && i + 1 < line.size()) {
      out += line[++i];
      continue;
    }
    // Quotes stay in the output, because the child's own parser still needs them. cmd knows no
    // backslash escapes, so \" switches the state too.
    if (line[i] == '"') quoted = !quoted;
    out += line[i];
  }
  return out;
}

}  // namespace

// The order matters: guarding has to see the finished quoting to choose between a caret and a pair
// of quotes.
TEST(FormatCommand, GuardedWindowsLinesReadBackTheSame) {
  const Args args{"C:\\%USERPROFILE%\\视频 1\\a.mp4", "%TEMP%", "x%HOME%\\", "\"%q%\"", "a b%c%d e", "%1%\\%2%"};
  EXPECT_EQ(parse_windows(as_cmd_passes_it(guard_cmd_variables(format_command(args, Platform::windows)))), args);
}

// The logged command, pasted into the platform's shell (cmd on Windows), runs
// the same program in the same folder with the same arguments, though ffmpeg
// was named relative to our working folder and a name looks like a variable.
TEST(DisplayCommand, RerunsAsWrittenInTheShell) {
  TempDir tmp;
  const SliceTask task{tmp / "a.mp4", tmp / "%USERPROFILE% 50% off" / "out_slices", "a", "playlist.m3u8"};
  std::filesystem::create_directories(task.outdir);
  // Relative on purpose: after the line changes into the output folder, this name would no longer
  // lead to the program.
  const auto program = std::filesystem::path(".") / std::filesystem::relative(std::filesystem::absolute(FAKE_CHILD));
  const auto cmd =
      build_command({task, {.seconds = 10, .ext = "ts", .make_m3u8 = true}}, program, "",
                    [](const std::filesystem::path&, const std::filesystem::path&) { return VideoFacts{}; });
  ASSERT_TRUE(cmd.ok());
  // Without relative names the line would need no change of folder, and the check of the reported
  // folder would prove little.
  ASSERT_TRUE(cmd->names_relative_to_outdir);
  const std::string line = display_command(*cmd, task);

  // The child inherits this through the shell, so it is set before the pipe opens and emptied
  // after the pipe closes.
  set_environment("FAKE_CHILD_STEPS", "cwd args");
#ifdef _WIN32
  FILE* pipe = ::_popen(line.c_str(), "rb");
#else
  FILE* pipe = ::popen(line.c_str(), "r");
#endif
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
#ifdef _WIN32
  ::_pclose(pipe);
#else
  ::pclose(pipe);
#endif
  set_environment("FAKE_CHILD_STEPS", "");

  // The output is the folder, a newline, then the arguments, each ended by a NUL. Carriage returns
  // go first so that the folder's text is exact.
  std::erase(out, '\r');
  const std::size_t newline = out.find('\n');
  ASSERT_NE(newline, std::string::npos) << line << "\n" << out;
  std::error_code ec;
  // Compares the folders themselves, since one folder can be spelled in several ways. An error
  // counts as not equivalent.
  EXPECT_TRUE(std::filesystem::equivalent(path_from_bytes(out.substr(0, newline)), task.outdir, ec)) << out;
  Args args;
  for (std::size_t begin = newline + 1, end; (end = out.find('\0', begin)) != std::string::npos; begin = end + 1)
    args.push_back(out.substr(begin, end - begin));
  // The first argument is the program, which the child does not report.
  EXPECT_EQ(args, Args(cmd->args.begin() + 1, cmd->args.end())) << line;
}
