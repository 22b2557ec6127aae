// A playlist that cannot be read or written names the system's reason.
#include <gtest/gtest.h>

#include "base/path_text.hpp"
#include "batch/random_names.hpp"
#include "support/no_permission_bypass.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

TEST(PlaylistErrors, SayWhy) {
  TempDir dir;
  fs::create_directories(dir / "a" / "playlist.m3u8");
  LogQueue log;
  auto folder = randomize_segment_names({dir / "a.mp4", dir / "a", "a", "playlist.m3u8"},
                                        {.ext = "ts", .make_m3u8 = true}, dir / "a" / "playlist.m3u8", log);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory: " + path_display(dir / "a" / "playlist.m3u8"));

  write_file(dir / "b" / "playlist.m3u8", "#EXTM3U\n");
  fs::permissions(dir / "b", fs::perms::owner_read | fs::perms::owner_exec);
  Status read_only = Done{};
  {
    NoPermissionBypass as_a_user;
    read_only = randomize_segment_names({dir / "b.mp4", dir / "b", "b", "playlist.m3u8"},
                                        {.ext = "ts", .make_m3u8 = true}, dir / "b" / "playlist.m3u8", log);
  }
  fs::permissions(dir / "b", fs::perms::owner_all);
  ASSERT_FALSE(read_only.ok());
  EXPECT_EQ(read_only.error(), "Permission denied: " + path_display(dir / "b" / "playlist.m3u8"));
}
