/*
 * Runs cleanup_previous_outputs on fresh temporary folders filled with named files and compares
 * what is left with the names expected to stay. A SliceTask gives the input, the output folder,
 * the name prefix and the playlist name; the run settings add the extension and whether a playlist
 * is made, and the second argument holds keys of selected inputs. Two layouts are covered: a task
 * writing straight into out_slices, and one writing into a folder below it, where both folders are
 * tidied. Success carries warnings, failure an error text.
 */
#include "batch/cleanup.hpp"

#include <gtest/gtest.h>

#include "base/path_text.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

namespace {

// Lists sub-folders as well as files, one level deep, and as a set, so the order the file system
// returns does not matter. A missing folder throws, which fails the test.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace

// A segment is matched by prefix, underscore and extension: for prefix a, both a_1.ts and
// a_b_00000.ts go, while a.ts has no underscore and stays.
TEST(Cleanup, SingleFileLayoutRemovesOnlyThisPrefixAndItsPlaylist) {
  TempDir dir;
  const fs::path out = dir / "out_slices";
  for (const char* name : {"a_00000.ts", "a_1.ts", "a_b_00000.ts", "b_00000.ts", "a.ts", "other.m3u8", "playlist.m3u8"})
    write_file(out / name);
  // A folder whose name fits the pattern: it has to survive both calls, as only files are deleted.
  fs::create_directories(out / "a_dir.ts");
  const SliceTask task{dir / "a.mp4", out, "a", "playlist.m3u8"};

  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts"}}, {}).ok());
  EXPECT_EQ(names_in(out), (std::set<std::string>{"a_dir.ts", "b_00000.ts", "a.ts", "other.m3u8", "playlist.m3u8"}));
  // The first call made no playlist and left playlist.m3u8 alone. With make_m3u8 the playlist
  // named by the task goes as well, and other.m3u8 still stays.
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}).ok());
  EXPECT_EQ(names_in(out), (std::set<std::string>{"a_dir.ts", "b_00000.ts", "a.ts", "other.m3u8"}));
}

// A ladder made under the task's playlist: its rungs' and their key frames'
// playlists go with it, and the random names they list; another playlist's
// rungs stay.
TEST(Cleanup, SingleFileLayoutRemovesTheTasksLadder) {
  TempDir dir;
  const fs::path out = dir / "out_slices";
  for (const char* name : {"playlist.m3u8", "playlist_720p.m3u8", "playlist_720p_iframes.m3u8", "a_720p_00000.ts",
                           "other_720p.m3u8", "b_360p_00000.ts", "Xy12Ab34.ts"})
    write_file(out / name);
  // Xy12Ab34.ts does not start with a_, so nothing but its entry in this playlist ties it to the
  // task. The entries have to be read before the playlist is deleted.
  write_file(out / "playlist_360p.m3u8", "#EXTM3U\n#EXTINF:4.0,\nXy12Ab34.ts\n#EXT-X-ENDLIST\n");
  const SliceTask task{dir / "a.mp4", out, "a", "playlist.m3u8"};
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}).ok());
  EXPECT_EQ(names_in(out), (std::set<std::string>{"other_720p.m3u8", "b_360p_00000.ts"}));
}

// Sliced again with another extension: the earlier run's segments stay, and
// the note says so.
TEST(Cleanup, SegmentsOfAnotherExtensionStayWithANote) {
  TempDir dir;
  const fs::path out = dir / "out_slices";
  // Only prefix, underscore and digits count as earlier segments: a_00000.ts and a_00001.ts make
  // the 2 in the note, while a_x.ts and b_00000.ts are left out of it.
  for (const char* name : {"a_00000.ts", "a_00001.ts", "a_00000.mp4", "b_00000.ts", "a_x.ts"}) write_file(out / name);
  const SliceTask task{dir / "a.mp4", out, "a", "playlist.m3u8"};
  const auto notes = cleanup_previous_outputs({task, {.ext = "mp4", .make_m3u8 = true}}, {}, Platform::posix);
  ASSERT_TRUE(notes.ok());
  ASSERT_EQ(notes->size(), 1u);
  EXPECT_EQ(notes->front().kind, "较早的其他扩展名切片仍保留");
  EXPECT_EQ(notes->front().line,
            "提示：输出目录中还有较早一次运行用别的扩展名写下的 2 个切片（如 a_00000.ts），只清理本次扩展名的切片，"
            "它们仍保留。");
  EXPECT_TRUE(fs::exists(out / "a_00001.ts"));
  EXPECT_FALSE(fs::exists(out / "a_00000.mp4"));
  // Back to ts, the two old segments now have this run's extension and are deleted. The mp4 one
  // went in the first call, so nothing is left to warn about.
  const auto again = cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}, Platform::posix);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->empty());
}

// In the task's own folder the prefix does not matter: x.ts and list.m3u8 go. In out_slices above
// it, segments need the prefix a, but single.m3u8 goes although the task names another playlist.
// With posix rules y.TS does not match ts.
TEST(Cleanup, BatchLayoutEmptiesTheSubFolderAndTidiesOutSlices) {
  TempDir dir;
  const fs::path out = dir / "out_slices";
  for (const char* name : {"a_00000.ts", "a_9.ts", "b_00000.ts", "single.m3u8", "keep.txt"}) write_file(out / name);
  for (const char* name : {"x.ts", "y.TS", "list.m3u8", "note.txt"}) write_file(out / "a" / name);
  const SliceTask task{dir / "a.mp4", out / "a", "a", "playlist.m3u8"};

  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}, Platform::posix).ok());
  EXPECT_EQ(names_in(out / "a"), (std::set<std::string>{"y.TS", "note.txt"}));
  EXPECT_EQ(names_in(out), (std::set<std::string>{"a", "b_00000.ts", "keep.txt"}));
}

TEST(Cleanup, CreatesTheFolderAndReportsWhenItCannot) {
  TempDir dir;
  const SliceTask task{dir / "a.mp4", dir / "deep" / "out_slices" / "a", "a", ""};
  // Neither deep nor out_slices exists yet, so the parents have to be created too.
  ASSERT_TRUE(make_output_folder(task).ok());
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts"}}, {}).ok());
  EXPECT_TRUE(fs::is_directory(task.outdir));

  // An ordinary file stands where a parent folder is needed, so the folder cannot be made. Both
  // calls must return an error that names the path instead of throwing.
  write_file(dir / "file");
  const SliceTask blocked{dir / "a.mp4", dir / "file" / "out_slices", "a", ""};
  const Status made = make_output_folder(blocked);
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().find("out_slices"), std::string::npos);
  const auto result = cleanup_previous_outputs({blocked, {.ext = "ts"}}, {});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("out_slices"), std::string::npos);
}

TEST(Cleanup, SelectedInputsAreNeverDeleted) {
  TempDir dir;
  // An input lying in a folder named out_slices, with a prefix that matches it.
  const fs::path folder = dir / "out_slices";
  // The name fits prefix clip and extension ts, and its folder lies directly above the task's
  // output folder, so it would be tidied away. Only its key in the second argument keeps it;
  // old.m3u8 disappearing shows that this folder really was tidied.
  write_file(folder / "clip_1.ts", "video");
  write_file(folder / "old.m3u8");
  const fs::path input = folder / "clip_1.ts";
  const SliceTask task{input, folder / "out_slices", "clip", ""};
  ASSERT_TRUE(make_output_folder(task).ok());
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts"}}, {case_free_key(input)}).ok());
  EXPECT_TRUE(fs::exists(input));
  EXPECT_FALSE(fs::exists(folder / "old.m3u8"));
}

// With * as the extension a_1.ts goes, while z.txt lacks the prefix and a.mp4 lies outside
// out_slices. The call with ../x passes no input keys, so there a.mp4 stays because of the
// matching alone.
TEST(Cleanup, WildcardsInTheExtensionStayInsideTheTwoFolders) {
  TempDir dir;
  write_file(dir / "a.mp4", "video");
  write_file(dir / "out_slices" / "a_1.ts");
  write_file(dir / "out_slices" / "z.txt");
  const SliceTask task{dir / "a.mp4", dir / "out_slices", "a", ""};
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "*"}}, {case_free_key(dir / "a.mp4")}).ok());
  EXPECT_TRUE(fs::exists(dir / "a.mp4"));
  EXPECT_EQ(names_in(dir / "out_slices"), (std::set<std::string>{"z.txt"}));
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "../x"}}, {}).ok());
  EXPECT_TRUE(fs::exists(dir / "a.mp4"));
}

// A deleted playlist whose segments stay (another video's in the same
// folder, or an earlier single-file run's above a per-input folder) is named
// with what it listed; the deletion rules are unchanged.
TEST(Cleanup, SaysWhenAnotherVideosPlaylistGoesAndItsSegmentsStay) {
  struct Case {
    const char* what;
    const char* outdir;  // under out_slices
    const char* prefix;
    std::vector<const char*> segments;  // of "a", listed by out_slices/playlist.m3u8
    // Each expected note is written as its kind, " / " and its line, the form the loop below
    // builds.
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"another video's playlist, replaced",
       "",
       "b",
       {"a_00000.ts", "a_00001.ts", "a_00002.ts"},
       {"另一视频的播放列表已被替换 / "
        "提示：已替换同一目录中另一视频的播放列表 playlist.m3u8，它列出的 a_00000.ts 等 3 个切片仍保留。"}},
      {"one segment",
       "",
       "b",
       {"a_00000.ts"},
       {"另一视频的播放列表已被替换 / "
        "提示：已替换同一目录中另一视频的播放列表 playlist.m3u8，它列出的切片 a_00000.ts 仍保留。"}},
      {"this video's own, run again", "", "a", {"a_00000.ts", "a_00001.ts"}, {}},
      {"an earlier run's, above a batch folder",
       "b",
       "b",
       {"a_00000.ts", "a_00001.ts"},
       {"较早一次运行的播放列表已删除 / "
        "提示：已删除上一级 out_slices 中较早一次运行的播放列表 playlist.m3u8，它列出的 a_00000.ts 等 2 个切片仍保留。"}},
      {"that of the video sliced now", "a", "a", {"a_00000.ts", "a_00001.ts"}, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path out = dir / "out_slices";
    std::string playlist = "#EXTM3U\n";
    for (const char* segment : c.segments) {
      write_file(out / segment, "x");
      playlist += std::string("#EXTINF:4.0,\n") + segment + "\n";
    }
    write_file(out / "playlist.m3u8", playlist + "#EXT-X-ENDLIST\n");
    // An empty outdir means out_slices itself. The playlist above was written to out_slices in
    // every case, so for a sub-folder task it lies one level up.
    const SliceTask task{dir / "v.mp4", out / c.outdir, c.prefix, "playlist.m3u8"};
    ASSERT_TRUE(make_output_folder(task).ok());
    const auto notes = cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}, Platform::posix);
    ASSERT_TRUE(notes.ok()) << c.what;
    std::vector<std::string> lines;
    for (const JobWarning& note : *notes) lines.push_back(note.kind + " / " + note.line);
    EXPECT_EQ(lines, c.notes) << c.what;
    EXPECT_FALSE(fs::exists(out / "playlist.m3u8")) << c.what;
    // A note is expected exactly when the listed segments survive: prefix b leaves a_00000.ts in
    // place and must say so, prefix a deletes it and has nothing to report.
    EXPECT_EQ(fs::exists(out / c.segments.front()), !c.notes.empty()) << c.what;
  }
}
