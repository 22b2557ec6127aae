/*
 * Checks where ffmpeg and ffprobe are looked for, using small stub programs in temporary folders.
 * For ffmpeg a custom path wins if it exists, and otherwise PATH or the program's own folder
 * supplies one; ffprobe is taken from PATH or from beside the real ffmpeg. The search places are
 * passed in through a ToolEnvironment, so the PATH of the test process plays no part. The last
 * test covers the textual clean-up of paths.
 */
#include "ffmpeg/tool_location.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/no_permission_bypass.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

namespace {

// The execute permission is what makes the file count in a PATH search; the content is never run
// here.
void make_program(const fs::path& path) {
  write_file(path, "#!/bin/sh\n");
  fs::permissions(path, fs::perms::owner_all);
}

// Fixes the platform to POSIX, so PATH entries are separated by colons. Without a second argument
// there is no program folder to search.
ToolEnvironment env_with(const std::string& path, const fs::path& program_folder = {}) {
  ToolEnvironment env;
  env.path_variable = path;
  env.program_folder = program_folder;
  env.platform = Platform::posix;
  return env;
}

}  // namespace

TEST(ToolLocation, CustomPathWinsInItsStringForm) {
  TempDir dir;
  make_program(dir / "bin" / "ffmpeg");
  const auto env = env_with("");
  EXPECT_EQ(find_ffmpeg((dir.path().string() + "//bin/./ffmpeg"), env), dir / "bin" / "ffmpeg");
  // The trailing slash goes but ".." stays. Strings are compared because fs::path equality works
  // element by element and would overlook doubled separators.
  EXPECT_EQ(find_ffmpeg((dir.path().string() + "/bin/../bin/ffmpeg/"), env).string(),
            dir.path().string() + "/bin/../bin/ffmpeg");
  // A folder that exists is taken as it is.
  EXPECT_EQ(find_ffmpeg(dir.path().string() + "/bin", env), dir / "bin");
}

TEST(ToolLocation, CustomPathMissingFallsBackToPath) {
  TempDir dir;
  make_program(dir / "bin" / "ffmpeg");
  EXPECT_EQ(find_ffmpeg("/nowhere/ffmpeg", env_with((dir / "bin").string())), dir / "bin" / "ffmpeg");
  // The tilde names a user who does not exist, so it cannot be expanded, and the search must go on
  // to PATH instead of failing.
  EXPECT_EQ(find_ffmpeg("~quillmar-no-such-user/ffmpeg", env_with((dir / "bin").string())), dir / "bin" / "ffmpeg");
}

TEST(ToolLocation, RefusedExistenceTestFallsThroughToPath) {
  TempDir dir;
  make_program(dir / "locked" / "ffmpeg");
  make_program(dir / "bin" / "ffmpeg");
  // Without permission on the folder, asking whether the file exists gives an error, not a plain
  // no.
  fs::permissions(dir / "locked", fs::perms::none);
  fs::path found;
  {
    // Root ignores permission bits, which would make the locked file visible. The guard covers
    // only the search, so the permissions are restored after it ends.
    NoPermissionBypass as_a_user;
    found = find_ffmpeg((dir / "locked" / "ffmpeg").string(), env_with((dir / "bin").string()));
  }
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_EQ(found, dir / "bin" / "ffmpeg");
}

TEST(ToolLocation, TildeIsExpanded) {
  TempDir home;
  make_program(home / "tools" / "ffmpeg");
  const char* saved = std::getenv("HOME");
  // HOME is copied before it is replaced, and the saved pointer's nullness decides afterwards
  // whether the variable is set again or removed.
  const std::string previous = saved ? saved : "";
  ::setenv("HOME", home.path().c_str(), 1);
  const auto found = find_ffmpeg("~/tools/ffmpeg", env_with(""));
  if (saved)
    ::setenv("HOME", previous.c_str(), 1);
  else
    ::unsetenv("HOME");
  EXPECT_EQ(found, home / "tools" / "ffmpeg");
  // PATH is empty and there is no program folder, so a result can come only from expanding the
  // named user's home.
  EXPECT_FALSE(find_ffmpeg("~root", env_with("")).empty());
}

TEST(ToolLocation, PathSearchTakesOnlyExecutableFiles) {
  TempDir dir;
  fs::create_directories(dir / "a" / "ffmpeg");        // a folder never counts
  write_file(dir / "b" / "ffmpeg", "not executable");  // nor a plain file
  make_program(dir / "c" / "ffmpeg");
  make_program(dir / "d" / "ffmpeg");
  // The search follows PATH order: a holds a folder and b a file that cannot be executed, so both
  // are passed over, and c is taken before d.
  const std::string path =
      (dir / "a").string() + ":" + (dir / "b").string() + ":" + (dir / "c").string() + ":" + (dir / "d").string();
  EXPECT_EQ(search_program("ffmpeg", env_with(path)), dir / "c" / "ffmpeg");
  EXPECT_TRUE(search_program("ffmpeg", env_with((dir / "a").string())).empty());
}

TEST(ToolLocation, BesideTheProgramAFolderNamedFfmpegComesFirst) {
  TempDir dir;
  fs::create_directories(dir / "app" / "ffmpeg");
  make_program(dir / "app" / "ffmpeg.exe");
  // Both candidates exist, and the plain name "ffmpeg" is taken although it is a folder and
  // "ffmpeg.exe" is a program.
  EXPECT_EQ(find_ffmpeg("", env_with("", dir / "app")), dir / "app" / "ffmpeg");
  EXPECT_TRUE(find_ffmpeg("", env_with("", dir / "elsewhere")).empty());
}

TEST(ToolLocation, FfprobePrefersPathThenBesideTheCanonicalFfmpeg) {
  TempDir dir;
  make_program(dir / "real" / "ffmpeg");
  make_program(dir / "real" / "ffprobe");
  fs::create_directories(dir / "links");
  fs::create_symlink(dir / "real" / "ffmpeg", dir / "links" / "ffmpeg");
  // The links folder holds no ffprobe, so it is found only by following the link to the real
  // ffmpeg and looking there.
  EXPECT_EQ(find_ffprobe(dir / "links" / "ffmpeg", env_with("")), dir / "real" / "ffprobe");

  make_program(dir / "onpath" / "ffprobe");
  EXPECT_EQ(find_ffprobe(dir / "links" / "ffmpeg", env_with((dir / "onpath").string())), dir / "onpath" / "ffprobe");

  // Beside the program only: not found.
  make_program(dir / "app" / "ffprobe");
  // This ffmpeg has no ffprobe beside it, so the one in the program's folder is the only
  // candidate, and it must not be used.
  make_program(dir / "other" / "ffmpeg");
  EXPECT_TRUE(find_ffprobe(dir / "other" / "ffmpeg", env_with("", dir / "app")).empty());
  EXPECT_TRUE(find_ffprobe("/nonexistent/ffmpeg", env_with("")).empty());
}

TEST(PathStringForm, NormalisesSeparatorsButKeepsDotDot) {
  struct Case {
    const char* in;
    Platform platform;
    const char* out;
  };
  // "./x" loses its dot element, but "." alone stays, so the result is not empty. A leading double
  // separator is kept on Windows, where it marks a share, and collapses to one on POSIX.
  for (const Case& c :
       {Case{"/a//b/./c/", Platform::posix, "/a/b/c"}, Case{"a/../b", Platform::posix, "a/../b"},
        Case{"./x", Platform::posix, "x"}, Case{".", Platform::posix, "."},
        Case{"C:/tools/ffmpeg.exe", Platform::windows, "C:\\tools\\ffmpeg.exe"},
        Case{"C:\\\\a\\.\\b\\", Platform::windows, "C:\\a\\b"},
        // A share and the literal-path prefix keep their leading pair.
        Case{"\\\\nas\\tools\\ffmpeg.exe", Platform::windows, "\\\\nas\\tools\\ffmpeg.exe"},
        Case{"//nas/tools//./ffmpeg.exe", Platform::windows, "\\\\nas\\tools\\ffmpeg.exe"},
        Case{"\\\\nas\\share\\", Platform::windows, "\\\\nas\\share"},
        Case{"\\\\?\\C:\\tools\\ffmpeg.exe", Platform::windows, "\\\\?\\C:\\tools\\ffmpeg.exe"},
        Case{"\\\\?\\UNC\\nas\\x\\ffmpeg.exe", Platform::windows, "\\\\?\\UNC\\nas\\x\\ffmpeg.exe"},
        Case{"\\\\.\\C:\\a\\.\\b", Platform::windows, "\\\\.\\C:\\a\\b"}, Case{"//a/b", Platform::posix, "/a/b"}})
    EXPECT_EQ(path_string_form(c.in, c.platform).string(), c.out) << c.in;
}
