/*
 * Checks how a selection of input files becomes a plan: an output folder, a segment prefix and a
 * playlist name for each input. build_slice_tasks gives whole tasks, build_output_dirs gives the
 * folders alone, and build_outdir_preview gives the text that describes them. The paths under /v,
 * /x and /y are compared as plain values, while the link case builds real folders because its
 * result depends on what is on disk.
 */
#include "planning/output_plan.hpp"

#include <gtest/gtest.h>

#include "base/path_text.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

TEST(OutputPlan, SingleInputWritesBesideItself) {
  // One input gets out_slices itself, without a folder of its own, and an empty prefix falls back
  // to the stem "a".
  const auto tasks = build_slice_tasks({"/v/a.mp4"}, "", "playlist.m3u8", true);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0], (SliceTask{"/v/a.mp4", "/v/out_slices", "a", "playlist.m3u8"}));
  EXPECT_EQ(build_outdir_preview({"/v/a.mp4"}), "/v/out_slices");
}

TEST(OutputPlan, PrefixIsTrimmedOutsideAndKeptInside) {
  // The trailing U+3000, a full-width space, is trimmed like the ASCII blanks, while the two
  // spaces inside stay.
  EXPECT_EQ(build_slice_tasks({"/v/a.mp4"}, "  my  clip \u3000", "", false)[0].prefix, "my  clip");
}

TEST(OutputPlan, SeveralInputsGetSubFoldersAndPrefixedStems) {
  // The name "list" has no extension and comes back as "list.m3u8"; the prefix "P" is joined to
  // each stem, since one shared prefix would not tell the inputs apart.
  const auto tasks = build_slice_tasks({"/v/a.mp4", "/v/b.mp4"}, "P", "list", true);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0], (SliceTask{"/v/a.mp4", "/v/out_slices/a", "P_a", "list.m3u8"}));
  EXPECT_EQ(tasks[1], (SliceTask{"/v/b.mp4", "/v/out_slices/b", "P_b", "list.m3u8"}));
  EXPECT_EQ(build_outdir_preview({"/v/a.mp4", "/v/b.mp4"}), "多个目录：分别输出到各自目录下的 out_slices\\文件名");
}

TEST(OutputPlan, StemsThatDifferOnlyInCaseGetDistinctFolders) {
  const auto tasks = build_slice_tasks({"/v/a.mp4", "/v/A.mkv"}, "", "", false);
  EXPECT_EQ(tasks[0].outdir, fs::path("/v/out_slices/a"));
  // "A" counts as taken once "a" is used, so the folders stay distinct on a file system that
  // ignores case. Only the folder gets the counter; the prefix stays "A".
  EXPECT_EQ(tasks[1].outdir, fs::path("/v/out_slices/A_2"));
  EXPECT_EQ(tasks[0].prefix, "a");
  EXPECT_EQ(tasks[1].prefix, "A");
  EXPECT_TRUE(tasks[0].playlist_name.empty());
  EXPECT_TRUE(tasks[1].playlist_name.empty());
}

TEST(OutputPlan, SameStemInTwoFoldersNeedsNoCounter) {
  // Used names are counted per parent folder, so the second "a" stays without "_2".
  const auto dirs = build_output_dirs({"/x/a.mp4", "/y/a.mp4"});
  EXPECT_EQ(dirs, (std::vector<fs::path>{"/x/out_slices/a", "/y/out_slices/a"}));
}

TEST(OutputPlan, SingleInputPrefixMadeOfInvalidCharactersOrDots) {
  // Three invalid characters give a single "_", whereas a prefix of dots alone leaves nothing
  // usable and becomes "slice".
  EXPECT_EQ(build_slice_tasks({"/v/a.mp4"}, "<>|", "", false)[0].prefix, "_");
  EXPECT_EQ(build_slice_tasks({"/v/a.mp4"}, "...", "", false)[0].prefix, "slice");
}

TEST(OutputPlan, FoldersReachedThroughALinkShareOneUsedSet) {
  TempDir dir;
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  const auto dirs = build_output_dirs({dir / "real" / "a.mp4", dir / "link" / "a.mkv"});
  EXPECT_EQ(dirs[0], dir / "real" / "out_slices" / "a");
  // Both parents are the same folder on disk, so the second "a" needs the counter, yet the result
  // keeps the link's spelling as the user chose it.
  EXPECT_EQ(dirs[1], dir / "link" / "out_slices" / "a_2");
}

TEST(OutputPlan, AwkwardNamesSurvivePlanningByteForByte) {
  // The bytes FF FE are not valid UTF-8; any conversion through text on the way would change them.
  const std::string odd = "/v/\xff\xfe raw.mp4";
  const std::string fancy = "/v/it's \"100%\" 视频 a.mkv";
  const auto tasks = build_slice_tasks({path_from_bytes(odd), path_from_bytes(fancy)}, "", "", false);
  EXPECT_EQ(path_bytes(tasks[0].input_path), odd);
  EXPECT_EQ(path_bytes(tasks[0].outdir), "/v/out_slices/\xff\xfe raw");
  EXPECT_EQ(tasks[0].prefix, "\xff\xfe raw");
  EXPECT_EQ(path_bytes(tasks[1].input_path), fancy);
  // Only the double quotes are replaced; the apostrophe, the percent sign and the Chinese
  // characters stay.
  EXPECT_EQ(path_bytes(tasks[1].outdir), "/v/out_slices/it's _100%_ 视频 a");
  EXPECT_EQ(tasks[1].prefix, "it's _100%_ 视频 a");
}

TEST(OutputPlan, EmptySelection) {
  EXPECT_TRUE(build_output_dirs({}).empty());
  EXPECT_EQ(build_outdir_preview({}), "自动输出到每个源文件目录下的 out_slices");
}
