// A playlist that cannot be read or written names the system's reason.
#include <gtest/gtest.h>

#include "base/path_text.hpp"
#include "batch/job_output.hpp"
#include "support/no_permission_bypass.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

TEST(PlaylistErrors, SayWhy) {
  TempDir dir;
  write_file(dir / "a" / "a_00000.ts", "x");
  write_file(dir / "a" / "playlist.m3u8", "#EXTM3U\n");
  // The file stays in place but cannot be opened, so the error must come from reading it and not
  // from a missing file.
  fs::permissions(dir / "a" / "playlist.m3u8", fs::perms::none);
  Status unreadable = Done{};
  {
    NoPermissionBypass as_a_user;
    unreadable = JobOutput::read({{dir / "a.mp4", dir / "a", "a", "playlist.m3u8"}, {.ext = "ts", .make_m3u8 = true}},
                                 dir / "a" / "playlist.m3u8")
                     .prove();
  }
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "Permission denied: " + path_display(dir / "a" / "playlist.m3u8"));

  // A raw line that starts with "#" reads as a comment, so this segment's entry has to be written
  // encoded, as "%23b_00000.ts".
  write_file(dir / "b" / "#b_00000.ts", "x");
  write_file(dir / "b" / "playlist.m3u8", "#EXTM3U\n#EXTINF:1,\n#b_00000.ts\n#EXT-X-ENDLIST\n");
  // Reading and entering the folder stay allowed, so read() can still find the files, but nothing
  // can be created or renamed inside it.
  fs::permissions(dir / "b", fs::perms::owner_read | fs::perms::owner_exec);
  Status read_only = Done{};
  {
    NoPermissionBypass as_a_user;
    JobOutput output =
        JobOutput::read({{dir / "b.mp4", dir / "b", "#b", "playlist.m3u8"}, {.ext = "ts", .make_m3u8 = true}},
                        dir / "b" / "playlist.m3u8");
    read_only = output.write_playlist();
  }
  // Write permission comes back before the assertions, because a failed ASSERT leaves the test at
  // once and the folder's entries could not be removed without it.
  fs::permissions(dir / "b", fs::perms::owner_all);
  ASSERT_FALSE(read_only.ok());
  EXPECT_TRUE(read_only.error().starts_with("Permission denied: ")) << read_only.error();
}
