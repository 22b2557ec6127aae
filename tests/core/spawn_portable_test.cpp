#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "base/os/posix_spawn_support.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;

// A descriptor open without close-on-exec is found whether or not the
// system serves a true folder of descriptors: a folder on the same file
// system as its parent that lists only 0 to 2 (FreeBSD's /dev/fd without
// fdescfs) is not believed.
TEST(SpawnPortable, FindsEveryInheritableDescriptor) {
  TempDir dir;
  for (const char* name : {"0", "1", "2"}) write_file(dir / "fd" / name);
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GT(fd, STDERR_FILENO);
  for (const auto& folder : {std::filesystem::path("/dev/fd"), dir / "fd"}) {
    SCOPED_TRACE(folder.string());
    const auto found = spawn_support::inheritable_descriptors(folder);
    EXPECT_NE(std::find(found.begin(), found.end(), fd), found.end());
  }
  ::close(fd);
}
