#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/os/file_ops.hpp"
#include "base/os/system_error.hpp"
#include "support/temp_dir.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace quillmar;
namespace fs = std::filesystem;

namespace {

// The run under a Chinese locale (Wine with LANG=zh_CN.UTF-8) says so, and
// then expects the system's Chinese words exactly.
bool expect_chinese() {
  const char* language = std::getenv("QUILLMAR_TEST_LANGUAGE");
  return language && std::string(language) == "zh_CN";
}

// A reason is read in a one-line log: no replacement characters from a
// code-page mix-up, no line break, nothing trailing.
void expect_readable(const std::string& text, const std::string& what) {
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  ASSERT_GT(text.size(), what.size() + 2) << text;
  EXPECT_EQ(text.substr(text.size() - what.size() - 2), ": " + what) << text;
  EXPECT_NE(text[text.size() - what.size() - 3], ' ') << text;
}

}  // namespace

// Each failure the user can read, made for real where the system can make
// it: the reason names the real cause (the C++ library on Windows filed a
// missing file to rename as "Input/output error"), and in Chinese on a
// Chinese system.
TEST(SystemReason, NamesTheRealCauseReadably) {
  TempDir dir;
  write_file(dir / "file", "x");
  struct Case {
    const char* name;
    std::function<std::string()> reason;
    std::error_code expected;  // the code the system means
    const char* chinese;       // its words in Chinese, as Wine words them
  };
#ifdef _WIN32
  const auto win32 = [](DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()); };
  const std::error_code not_found = win32(ERROR_FILE_NOT_FOUND), denied = win32(ERROR_ACCESS_DENIED),
                        no_space = win32(ERROR_DISK_FULL), exists = win32(ERROR_ALREADY_EXISTS);
#else
  const auto posix = [](int code) { return std::error_code(code, std::generic_category()); };
  const std::error_code not_found = posix(ENOENT), denied = posix(EACCES), no_space = posix(ENOSPC),
                        exists = posix(ENOTDIR);
#endif
  const Case cases[] = {
      {"rename of a missing file",
       [&] { return describe(file_ops::rename(dir / "missing", dir / "other"), "missing"); }, not_found,
       "找不到文件。"},
      {"folders under a file", [&] { return describe(file_ops::create_folders(dir / "file" / "sub"), "sub"); }, exists,
       "文件已存在。"},
      {"a refusal from the C runtime", [] { return describe_errno(EACCES, "f"); }, denied, "访问被拒绝。"},
      {"a full disk from the C runtime", [] { return describe_errno(ENOSPC, "f"); }, no_space, "磁盘满。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.reason();
    const std::string what = text.substr(text.rfind(": ") + 2);
    expect_readable(text, what);
    EXPECT_EQ(text, describe(c.expected, what));
    if (expect_chinese()) {
      EXPECT_EQ(text, std::string(c.chinese) + ": " + what);
    }
  }
}
