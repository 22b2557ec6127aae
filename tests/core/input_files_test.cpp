/*
 * Exercises the choice of input files on real folders: collect_video_files lists the videos
 * directly inside one folder or returns an error, and dedupe_paths reduces a list of picked paths
 * to distinct ones in their first order. The last test ties VIDEO_SUFFIXES to a table kept outside
 * the code, so the two have to change together.
 */
#include "planning/input_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/os/home_folder.hpp"
#include "base/path_text.hpp"
#include "support/no_permission_bypass.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

TEST(InputFiles, FolderScanFiltersAndSortsByLowerCasedName) {
  TempDir dir;
  // ".mp4" is left out because a name that is just a leading dot and letters has no extension.
  // ep10 sorts before ep2 since names compare by character, not by number.
  for (const char* name : {"b.MP4", "A.mkv", "c.txt", ".mp4", "ep10.mp4", "ep2.mp4", "Z.TS"}) write_file(dir / name);
  // A folder with a video suffix is not a video, and the scan does not descend into subfolders.
  fs::create_directories(dir / "d.mp4");
  write_file(dir / "sub" / "inner.mp4");
  const auto found = collect_video_files(dir.path());
  ASSERT_TRUE(found.ok());
  std::vector<std::string> names;
  for (const auto& p : *found) names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"A.mkv", "b.MP4", "ep10.mp4", "ep2.mp4", "Z.TS"}));
}

TEST(InputFiles, NonUtf8NamesKeepTheirBytes) {
  TempDir dir;
  // The bytes FF and FE cannot occur in UTF-8, so a text conversion along the way would alter or
  // reject this name.
  write_file(dir / path_from_bytes("\xff\xfe.mp4"));
  const auto found = collect_video_files(dir.path());
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(file_name_bytes(found->front()), "\xff\xfe.mp4");
}

TEST(InputFiles, UnreadableFolderIsAnError) {
  TempDir dir;
  fs::create_directories(dir / "locked");
  write_file(dir / "locked" / "a.mp4");
  fs::permissions(dir / "locked", fs::perms::none);
  // Permission bits do not stop root, so the scan runs while this guard is held. Declared after
  // dir, it is released before dir is destroyed.
  NoPermissionBypass as_a_user;
  EXPECT_FALSE(collect_video_files(dir / "locked").ok());
}

// Entries whose status cannot be read are simply not videos; only a refused
// permission ends the folder pick.
TEST(InputFiles, EntriesThatCannotBeFollowedAreNotVideos) {
  TempDir dir;
  write_file(dir / "good.mp4");
  write_file(dir / "plain");
  // Four ways for following a link to fail: a loop, a missing target, a path that runs through a
  // plain file, and a 300-character name, past the usual limit of 255 bytes.
  fs::create_symlink("loop.mp4", dir / "loop.mp4");
  fs::create_symlink("missing.mp4", dir / "dangling.mp4");
  fs::create_symlink(dir / "plain" / "x.mp4", dir / "not-a-folder.mp4");
  fs::create_symlink(dir / std::string(300, 'n') / "x.mp4", dir / "too-long.mp4");
  const auto found = collect_video_files(dir.path());
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(*found, std::vector<fs::path>{dir / "good.mp4"});

  fs::create_directories(dir / "locked");
  write_file(dir / "locked" / "a.mp4");
  // Whether this target is a video cannot be found out without permission, so the whole scan
  // fails, although good.mp4 could still be listed.
  fs::create_symlink(dir / "locked" / "a.mp4", dir / "behind-lock.mp4");
  fs::permissions(dir / "locked", fs::perms::none);
  NoPermissionBypass as_a_user;
  EXPECT_FALSE(collect_video_files(dir.path()).ok());
}

TEST(InputFiles, DedupeByCaseLinkAndHome) {
  TempDir dir;
  write_file(dir / "a.mp4");
  fs::create_symlink(dir / "a.mp4", dir / "link.mp4");
  // The first spelling wins and the empty path is dropped. b.mp4 does not exist and is kept all
  // the same, so this step does not check for existence.
  const auto kept = dedupe_paths({dir / "a.mp4", "", dir / "A.MP4", dir / "link.mp4", dir / "b.mp4"});
  EXPECT_EQ(kept, (std::vector<fs::path>{dir / "a.mp4", dir / "b.mp4"}));

  // Without HOME the account's home folder is used.
  const char* home = std::getenv("HOME");
  const fs::path expected = home ? fs::path(home) : *expand_home("~");
  EXPECT_EQ(dedupe_paths({"~/x.mp4"}), (std::vector<fs::path>{expected / "x.mp4"}));
}

// The Windows ffmpeg is built to read what the folder scan accepts: its
// format table has a row for every suffix and none for any other.
TEST(InputFiles, FormatTableCoversExactlyTheVideoSuffixes) {
  std::ifstream table(FORMAT_TABLE);
  ASSERT_TRUE(table) << FORMAT_TABLE;
  std::set<std::string> rows;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string suffix;
    // The first word of a line is the suffix, without its dot. Blank lines, # comments and lines
    // that start with "also" add no row. A successful read yields at least one character, so
    // suffix[0] is valid.
    if (fields >> suffix && suffix[0] != '#' && suffix != "also") rows.insert("." + suffix);
  }
  const std::set<std::string> suffixes(VIDEO_SUFFIXES.begin(), VIDEO_SUFFIXES.end());
  EXPECT_EQ(rows, suffixes);
}
