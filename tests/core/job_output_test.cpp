/*
 * Follows a task's output folder from finished slicing to the next run. JobOutput::read takes in
 * the folder listing and the playlist, prove decides whether they are complete, and randomize
 * gives the segments random names and rewrites the playlist to match. Because the listing is taken
 * once, files that change afterwards surface as failures in randomize. cleanup_previous_outputs
 * then works on the same folder and finds leftovers by name pattern and by what playlists list.
 * Underneath, parse_playlist interprets lines against the file names present, so the same text can
 * parse differently in another folder.
 */
#include "batch/job_output.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "base/path_text.hpp"
#include "batch/cleanup.hpp"
#include "batch/rand_token.hpp"
#include "support/folder_listing.hpp"
#include "support/no_permission_bypass.hpp"
#include "support/queued_lines.hpp"
#include "support/random_name.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;
using Kind = PlaylistLine::Kind;

namespace {

// Includes subfolders and hidden files, so one comparison with the expected set shows both what
// was wrongly deleted and what was left behind.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Splits on line feeds and does not decode escapes. In a CRLF playlist the '\r' stays on the
// entry, and the caller has to cut it off.
std::vector<std::string> entries_of(const std::string& playlist) {
  std::istringstream in(playlist);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  return entries;
}

// A complete playlist with header and end tag. Tests put the three files beside it, or leave some
// out or empty, to get a good or a broken output.
const std::string THREE =
    "#EXTM3U\n#EXTINF:4.0,\na_00000.ts\n#EXTINF:4.0,\na_00001.ts\n#EXTINF:2.0,\na_00002.ts\n#EXT-X-ENDLIST\n";

// The init segment carries the task's suffix, .ts, just as the media segments do.
const std::string FMP4 =
    "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-MAP:URI=\"a_init.ts\"\n#EXTINF:10.5,\na_00000.ts\n#EXT-X-ENDLIST\n";

}  // namespace

TEST(Playlist, LongestSegmentAndInitSegments) {
  const FolderFiles files = folder_of({"a_init.mp4", "#b_init.mp4", "a_00000.mp4"});
  // The unreadable length "x" is skipped, so 16.683333 stays the longest. %23 decodes to "#",
  // which matches the file #b_init.mp4, and gone.mp4 is reported although the folder has no such
  // file.
  const Playlist p = parse_playlist(
      "#EXTM3U\n#EXT-X-MAP:URI=\"a_init.mp4\"\n#EXTINF:4.000000,\na_00000.mp4\n#EXTINF:16.683333,\na_00000.mp4\n"
      "#EXTINF:x,\na_00000.mp4\n#EXT-X-MAP:URI=\"%23b_init.mp4\",BYTERANGE=\"10@0\"\n#EXT-X-MAP:URI=\"gone.mp4\"\n",
      files);
  EXPECT_DOUBLE_EQ(p.longest_segment(), 16.683333);
  EXPECT_EQ(p.init_segments(files), (std::vector<std::string>{"a_init.mp4", "#b_init.mp4", "gone.mp4"}));
  // Without a segment the longest length is 0, not an error.
  EXPECT_EQ(parse_playlist("#EXTM3U\n", files).longest_segment(), 0);
  EXPECT_FALSE(map_uri_span("#EXT-X-MAP:URI=\"\""));
  EXPECT_FALSE(map_uri_span("#EXTINF:URI=\"a\""));
}

// Through a link (a per-input folder, or out_slices itself) the folder is
// the user's: clean-up deletes only this prefix's numbered segments and this
// task's playlist there, and reads no playlist to choose deletions.
TEST(JobOutput, CleanUpThroughALinkDeletesOnlyTheTasksOwnFiles) {
  struct Case {
    const char* what;
    const char* link;    // made a link to the archive
    const char* outdir;  // the task's output folder
  };
  for (const Case& c : {Case{"linked per-input folder", "out_slices/a", "out_slices/a"},
                        Case{"linked out_slices, one file", "out_slices", "out_slices"},
                        Case{"linked out_slices, a batch", "out_slices", "out_slices/a"}}) {
    TempDir dir;
    const fs::path archive = dir / "archive";
    // In the third case the link sits one level above the output folder: out_slices/a is a real
    // folder, but it lies inside the archive. The link must therefore be noticed on the parent,
    // not just on the folder itself.
    const bool nested = std::string(c.link) != c.outdir;
    const fs::path inside = nested ? archive / "a" : archive;
    // Of these, a_00000.ts and a_00001.ts are the ones to go. a_intro.ts has the prefix but no
    // number, and b_00000.ts has a number but another prefix.
    for (const char* n :
         {"a_00000.ts", "a_00001.ts", "Ab3dEf9h.ts", "Zz99Yy88.ts", "a_intro.ts", "b_00000.ts", "other.m3u8", "a/x.ts"})
      write_file(inside / n, "mine");
    // Lists the two names that look random. In a folder that is not reached through a link such a
    // listing leads to their deletion; here they must survive.
    write_file(inside / "p.m3u8", "#EXTM3U\n#EXTINF:4,\nAb3dEf9h.ts\n#EXTINF:4,\nZz99Yy88.ts\n#EXT-X-ENDLIST\n");
    if (nested) write_file(archive / "list.m3u8", "#EXTM3U\n");  // in the shared folder above
    fs::create_directories((dir / c.link).parent_path());
    fs::create_directory_symlink(archive, dir / c.link);
    // The fields are the input, its output folder, the name prefix and the playlist name.
    const SliceTask task{dir / "a.mp4", dir / c.outdir, "a", "p.m3u8"};
    ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}).ok()) << c.what;
    EXPECT_EQ(names_in(inside),
              (std::set<std::string>{"Ab3dEf9h.ts", "Zz99Yy88.ts", "a", "a_intro.ts", "b_00000.ts", "other.m3u8"}))
        << c.what;
    EXPECT_TRUE(fs::exists(inside / "a" / "x.ts")) << c.what;
    // list.m3u8 was written in the nested case alone, so equality with nested means that it
    // survived there.
    EXPECT_EQ(fs::exists(archive / "list.m3u8"), nested) << c.what;
  }
}

// The temporary playlist is made anew and never written through what stands
// under its name: a link to a file of the user's, a pipe (which would block
// the worker where Stop cannot reach it), a folder (a clear failure).
TEST(JobOutput, TemporaryPlaylistIsNeverWrittenThroughWhatIsThere) {
  for (const std::string kind : {"link", "dangling link", "pipe", "folder"}) {
    TempDir dir;
    const fs::path out = dir / "out_slices";
    for (const char* n : {"a_00000.ts", "a_00001.ts", "a_00002.ts"}) write_file(out / n, n);
    write_file(out / "p.m3u8", THREE);
    write_file(dir / "mine.txt", "mine");
    // The temporary name follows from the playlist name alone, so the test can occupy it before
    // randomize runs.
    const fs::path temporary = out / playlist_temp_name("p.m3u8");
    if (kind == "link") fs::create_symlink(dir / "mine.txt", temporary);
    if (kind == "dangling link") fs::create_symlink(dir / "gone.txt", temporary);
    if (kind == "pipe") {
      ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
    }
    if (kind == "folder") fs::create_directory(temporary);
    const SliceTask task{dir / "a.mp4", out, "a", "p.m3u8"};
    JobOutput output = JobOutput::read({task, {.ext = "ts", .make_m3u8 = true, .random_mode = true}}, out / "p.m3u8");
    LogQueue log;
    const Status renamed = output.randomize(log);
    EXPECT_EQ(read_file(dir / "mine.txt"), "mine") << kind;
    // Writing through the dangling link would have created this target.
    EXPECT_FALSE(fs::exists(dir / "gone.txt")) << kind;
    if (kind == "folder") {
      ASSERT_FALSE(renamed.ok());
      EXPECT_TRUE(renamed.error().starts_with("无法写入临时文件，它的位置被一个文件夹占用：")) << renamed.error();
      // The temporary playlist is written before the first rename, so a failure at that point
      // leaves the segments under their numbered names.
      EXPECT_TRUE(fs::exists(out / "a_00000.ts"));
      continue;
    }
    ASSERT_TRUE(renamed.ok()) << kind << ": " << renamed.error();
    // symlink_status looks at the name itself. A plain status would follow a link and miss that
    // one had been moved into the playlist's place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "p.m3u8"))) << kind;
    EXPECT_EQ(entries_of(read_file(out / "p.m3u8")).size(), 3u) << kind;
  }
}

// fMP4: the init segment takes a random name with the segments, and the map
// tag follows it.
TEST(JobOutput, RandomNamesRenameTheInitSegment) {
  TempDir dir;
  const fs::path out = dir / "out_slices";
  write_file(out / "a_init.ts", "init");
  write_file(out / "a_00000.ts", "seg");
  write_file(out / "p.m3u8", FMP4);
  const SliceTask task{dir / "a.mp4", out, "a", "p.m3u8"};
  JobOutput output = JobOutput::read({task, {.ext = "ts", .make_m3u8 = true, .random_mode = true}}, out / "p.m3u8");
  ASSERT_TRUE(output.prove().ok());
  LogQueue log;
  ASSERT_TRUE(output.randomize(log).ok());
  const std::string playlist = read_file(out / "p.m3u8");
  const std::size_t uri = playlist.find("#EXT-X-MAP:URI=\"");
  ASSERT_NE(uri, std::string::npos) << playlist;
  // 16 is the length of #EXT-X-MAP:URI=" including the quote, so this takes the text between the
  // two quotes.
  const std::string init = playlist.substr(uri + 16, playlist.find('"', uri + 16) - uri - 16);
  EXPECT_TRUE(is_random_name(init, ".ts")) << playlist;
  // The content shows that the name in the map tag belongs to the old init segment and not to the
  // media segment, whose content is "seg".
  EXPECT_EQ(read_file(out / init), "init");
  EXPECT_FALSE(fs::exists(out / "a_init.ts"));

  // The next run's clean-up removes the random init segment too.
  ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}).ok());
  EXPECT_FALSE(fs::exists(out / init));
}

TEST(RandToken, DrawsFromTheAlphabet) {
  std::set<std::string> seen;
  // One counter for each character of ALPHABET, indexed by its position there.
  std::array<int, 62> counts{};
  for (int i = 0; i < 2000; ++i) {
    const auto token = rand_token();
    ASSERT_TRUE(token.ok());
    ASSERT_TRUE(is_random_name(token.value()));
    seen.insert(token.value());
    // find returns npos for a character outside the alphabet, which would index far past the
    // array. The is_random_name assertion above has to come first.
    for (char c : token.value()) ++counts[ALPHABET.find(c)];
  }
  EXPECT_EQ(seen.size(), 2000u);
  // Even a single character per token would give each of the 62 about 32 hits on average, so a
  // zero points to a character that cannot be drawn rather than to bad luck.
  for (int count : counts) EXPECT_GT(count, 0);
  EXPECT_EQ(rand_token(3)->size(), 3u);
}

// ffmpeg writes names raw: an entry may start with "#" or hold a line break.
TEST(ParsePlaylist, ResolvesEveryEntryAgainstTheFolder) {
  // Both "new" and "new\nline_00000.ts" exist, so the parser has to prefer the longer name that
  // spans two lines.
  const FolderFiles files =
      folder_of({"#a_00000.ts", "new\nline_00000.ts", "new", "b c_00001.ts", "d%d_00002.ts", "x y.ts"});
  // A line that starts with "#" is an entry when a file has that name, and a tag otherwise. Spaces
  // around an entry are trimmed if the trimmed name exists, and d%25d decodes to d%d.
  const Playlist p = parse_playlist(
      "#EXTM3U\r\n#EXTINF:4.0,\r\n#a_00000.ts\r\n#EXTINF:4.0,\nnew\nline_00000.ts\n\n#EXTINF:2.0,\n  b c_00001.ts  \n"
      "d%25d_00002.ts\ngone.ts\nx y.ts\n#EXT-X-ENDLIST",
      files);
  std::vector<std::pair<Kind, std::string>> got;
  for (const PlaylistLine& line : p.lines) got.emplace_back(line.kind, line.text);
  // An entry's text is the real file name, already decoded, while gone.ts matches no file and is
  // kept as unknown instead of being dropped.
  const std::vector<std::pair<Kind, std::string>> want{{Kind::tag, "#EXTM3U"},
                                                       {Kind::tag, "#EXTINF:4.0,"},
                                                       {Kind::entry, "#a_00000.ts"},
                                                       {Kind::tag, "#EXTINF:4.0,"},
                                                       {Kind::entry, "new\nline_00000.ts"},
                                                       {Kind::blank, ""},
                                                       {Kind::tag, "#EXTINF:2.0,"},
                                                       {Kind::entry, "b c_00001.ts"},
                                                       {Kind::entry, "d%d_00002.ts"},
                                                       {Kind::unknown, "gone.ts"},
                                                       {Kind::entry, "x y.ts"},
                                                       {Kind::tag, "#EXT-X-ENDLIST"}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(p.starts_with_header());
  EXPECT_TRUE(p.ends_with_endlist());
  // The input stops right after the end tag, and render keeps that: its output has no final line
  // break either.
  EXPECT_FALSE(p.ends_with_line_end);
  EXPECT_EQ(p.first_unknown()->text, "gone.ts");
  // Writing escapes what would be misread: a leading "#" becomes %23, a line break %0A and a
  // percent sign %25, while spaces stay. Line ends come from the argument, so the mixed CRLF and
  // LF of the input become LF.
  EXPECT_EQ(p.render({{"x y.ts", "RENAMED1.ts"}}, "\n", files),
            "#EXTM3U\n#EXTINF:4.0,\n%23a_00000.ts\n#EXTINF:4.0,\nnew%0Aline_00000.ts\n\n#EXTINF:2.0,\nb c_00001.ts\n"
            "d%25d_00002.ts\ngone.ts\nRENAMED1.ts\n#EXT-X-ENDLIST");
  // Raw, "new" followed by a line would read back as "new\nline_00000.ts".
  const Playlist short_one = parse_playlist("#EXTINF:1,\nnew\nline_00000.ts\n", folder_of({"new", "line_00000.ts"}));
  // The two listings differ on purpose. The one used to parse lacks the joined name, so both lines
  // are entries; the one used to render has it, so n, e and w are written as %6E, %65 and %77 to
  // keep the lines apart.
  EXPECT_EQ(short_one.render({}, "\n", files), "#EXTINF:1,\n%6E%65%77\nline_00000.ts\n");
}

TEST(JobOutput, ProvesWhatFfmpegLeftOrSaysWhatIsWrong) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;  // name, content
    // An empty string is not the same as nullptr: it stands for a playlist file that exists but
    // has no content.
    const char* playlist;                                    // nullptr: no playlist asked for
    const char* error;                                       // start of the error, nullptr: proven
  };
  // Messages are compared by their start because a path may follow. The empty b_00000.ts does no
  // harm in the second case, since segments with another prefix are not this task's.
  const std::vector<Case> cases{
      {"three segments", {{"a_00000.ts", "x"}, {"a_00001.ts", "x"}, {"a_00002.ts", "x"}}, THREE.c_str(), nullptr},
      {"no playlist needed", {{"a_00000.ts", "x"}, {"b_00000.ts", ""}}, nullptr, nullptr},
      {"no segment", {{"b_00000.ts", "x"}}, nullptr, "未生成切片文件："},
      {"an empty segment", {{"a_00000.ts", "x"}, {"a_00001.ts", ""}}, nullptr, "切片文件为空："},
      {"full disk: empty playlist", {{"a_00000.ts", "x"}}, "", "播放列表不完整（缺少开头的 #EXTM3U）："},
      {"full disk: empty listed segment",
       {{"a_00000.ts", "x"}, {"a_00001.ts", ""}, {"a_00002.ts", "x"}},
       THREE.c_str(),
       "切片文件为空："},
      {"cut short", {{"a_00000.ts", "x"}}, "#EXTM3U\n#EXTINF:4.0,\na_00000.ts\n", "播放列表不完整（缺少结尾的"},
      {"nothing listed", {{"a_00000.ts", "x"}}, "#EXTM3U\n#EXT-X-ENDLIST\n", "播放列表中没有切片："},
      {"listed but missing", {{"a_00000.ts", "x"}}, THREE.c_str(), "播放列表中的切片不存在："},
      {"fMP4", {{"a_init.ts", "x"}, {"a_00000.ts", "x"}}, FMP4.c_str(), nullptr},
      {"fMP4 without its init segment", {{"a_00000.ts", "x"}}, FMP4.c_str(), "播放列表中的初始化切片不存在："},
      {"fMP4 with an empty init segment", {{"a_init.ts", ""}, {"a_00000.ts", "x"}}, FMP4.c_str(), "初始化切片为空："},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path out = dir / "out_slices";
    fs::create_directories(out);
    for (const auto& [name, content] : c.files) write_file(out / name, content);
    if (c.playlist) write_file(out / "p.m3u8", c.playlist);
    const SliceTask task{dir / "a.mp4", out, "a", "p.m3u8"};
    const RunSettings settings{.ext = "ts", .make_m3u8 = c.playlist != nullptr};
    // Without a playlist the path is empty and make_m3u8 is false, so the segments alone decide.
    const auto proven = JobOutput::read({task, settings}, c.playlist ? out / "p.m3u8" : fs::path()).prove();
    if (!c.error) {
      // The message is evaluated only if the check fails, so error() is not called on a good
      // result.
      EXPECT_TRUE(proven.ok()) << c.what << ": " << proven.error();
    } else {
      ASSERT_FALSE(proven.ok()) << c.what;
      EXPECT_TRUE(proven.error().starts_with(c.error)) << c.what << ": " << proven.error();
    }
  }
  // A playlist was asked for but is not there. One good segment is present, so the check gets past
  // the segments and the missing playlist is what it reports.
  TempDir dir;
  write_file(dir / "a_00000.ts", "x");
  const SliceTask task{dir / "a.mp4", dir.path(), "a", "p.m3u8"};
  EXPECT_EQ(JobOutput::read({task, {.ext = "ts", .make_m3u8 = true}}, dir / "p.m3u8").prove().error(),
            "未生成播放列表：" + path_display(dir / "p.m3u8"));
}

TEST(JobOutput, RandomNamesReplaceEverySegmentAndItsEntry) {
  for (const Platform platform : {Platform::posix, Platform::windows}) {
    TempDir dir;
    const fs::path out = dir / "out_slices";
    // Each file holds its own old name, so after the renaming the content still tells which
    // segment it was.
    for (const char* n : {"a_00000.ts", "a_00001.ts", "a_00002.ts", "b_00000.ts", "a_100000.ts"})
      write_file(out / n, n);
    // A name long enough that "<name>.tmp-XXXXXXXX" would not fit in 255 bytes.
    const std::string playlist_name = std::string(245, 'p') + ".m3u8";
    // The name has 245 + 5 = 250 bytes; the 13 of ".tmp-XXXXXXXX" would bring it to 263.
    write_file(out / playlist_name, THREE);
    const SliceTask task{dir / "a.mp4", out, "a", playlist_name};
    const RunSettings settings{.ext = "ts", .make_m3u8 = true, .random_mode = true};
    JobOutput output = JobOutput::read({task, settings}, out / playlist_name, platform);
    ASSERT_TRUE(output.prove().ok());
    LogQueue log;
    ASSERT_TRUE(output.randomize(log).ok());
    EXPECT_EQ(take_all(log), (std::vector<std::string>{"开始随机化切片文件名...", "更新 m3u8 文件中的切片引用...",
                                                       "随机文件名处理完成。"}));
    const std::string playlist = read_file(out / playlist_name);
    // The platform passed to read selects the line ends: CRLF for Windows, LF otherwise.
    EXPECT_EQ(playlist.find('\r') != std::string::npos, platform == Platform::windows);
    const std::vector<std::string> entries = entries_of(playlist);
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Without a '\r' find returns npos, and substr then takes the whole entry.
      const std::string name = entries[i].substr(0, entries[i].find('\r'));
      EXPECT_TRUE(is_random_name(name, ".ts")) << name;
      // Entry i must still lead to the former segment i; a mix-up in the mapping would play the
      // parts in the wrong order.
      EXPECT_EQ(read_file(out / name), "a_0000" + std::to_string(i) + ".ts");
    }
    EXPECT_TRUE(fs::exists(out / "b_00000.ts"));
    EXPECT_FALSE(fs::exists(out / "a_100000.ts"));  // a counter past five digits is renamed too
    // Three listed segments, the renamed a_100000.ts, b_00000.ts and the playlist make six.
    EXPECT_EQ(names_in(out).size(), 6u);            // no temporary file left
  }
}

// All or nothing: a failure while renaming puts every name back.
TEST(JobOutput, RandomNamesUndoEveryRenameOnFailure) {
  TempDir dir;
  const fs::path out = dir / "out";
  for (const char* n : {"a_00000.ts", "a_00001.ts", "a_00002.ts"}) write_file(out / n, n);
  write_file(out / "p.m3u8", THREE);
  const SliceTask task{dir / "a.mp4", out, "a", "p.m3u8"};
  const RunSettings settings{.ext = "ts", .make_m3u8 = true, .random_mode = true};
  const std::set<std::string> before = names_in(out);

  // The listing has to be taken before the file is moved away; read afterwards, it would not
  // contain a_00002.ts and its rename would not be tried.
  JobOutput vanished = JobOutput::read({task, settings}, out / "p.m3u8");
  const std::string kept = read_file(out / "a_00002.ts");
  fs::rename(out / "a_00002.ts", dir / "aside.ts");  // gone between the listing and its rename
  LogQueue log;
  const Status renamed = vanished.randomize(log);
  ASSERT_FALSE(renamed.ok());
  EXPECT_TRUE(renamed.error().ends_with(path_display(out / "a_00002.ts"))) << renamed.error();
  // With the missing file back in place, the folder must equal its first state. That covers
  // segments already renamed before the failure as well as the temporary playlist.
  fs::rename(dir / "aside.ts", out / "a_00002.ts");
  EXPECT_EQ(names_in(out), before);
  EXPECT_EQ(read_file(out / "p.m3u8"), THREE);

  // A folder that cannot be written: the new playlist fails first, nothing is renamed.
  JobOutput read_only = JobOutput::read({task, settings}, out / "p.m3u8");
  // Read and execute still allow listing the folder and opening its files, but no name in it can
  // be created or changed.
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
  // Declared outside the block so that the result outlives the guard. It starts as a success, so
  // the check below passes only if randomize itself reports the failure.
  Status denied = Done{};
  {
    NoPermissionBypass as_a_user;
    denied = read_only.randomize(log);
  }
  // Write permission has to return before dir is destroyed, or its files could not be removed.
  fs::permissions(out, fs::perms::owner_all);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(names_in(out), before);
}

// A run killed between two renames leaves numbered and random names and the
// new playlist under its temporary name; the next run's clean-up removes
// them all, and random segments an earlier playlist lists, but nothing else.
TEST(JobOutput, CleanUpRemovesWhatRandomRunsLeft) {
  // The same leftovers are tried in a folder of the input's own and in the shared out_slices,
  // where clean-up has to be more careful.
  for (const bool dedicated : {false, true}) {
    TempDir dir;
    const fs::path out = dedicated ? dir / "out_slices" / "a" : dir / "out_slices";
    write_file(out / "a_00001.ts", "x");
    write_file(out / "AAAAAAAA.ts", "x");
    write_file(out / "BBBBBBBB.ts", "x");
    write_file(out / "CCCCCCCC.ts", "x");
    // No playlist lists this name. In the input's own folder its random form is enough to delete
    // it; in the shared folder it could belong to another task and stays.
    write_file(out / "DDDDDDDD.ts", "not listed");
    // This playlist has no end tag and lists a_00000.ts, which is gone. Neither may keep clean-up
    // from finding CCCCCCCC.ts in it.
    write_file(out / "p.m3u8", "#EXTM3U\n#EXTINF:4,\na_00000.ts\n#EXTINF:4,\na_00001.ts\n#EXTINF:4,\nCCCCCCCC.ts\n");
    // In the shared folder this file is the one place that names AAAAAAAA.ts and BBBBBBBB.ts, so
    // clean-up must read it before deleting it.
    write_file(out / playlist_temp_name("p.m3u8"), "#EXTM3U\n#EXTINF:4,\nAAAAAAAA.ts\n#EXTINF:4,\nBBBBBBBB.ts\n");
    write_file(out / "notes.txt", "x");
    const SliceTask task{dir / "a.mp4", out, "a", "p.m3u8"};
    ASSERT_TRUE(cleanup_previous_outputs({task, {.ext = "ts", .make_m3u8 = true}}, {}).ok());
    if (dedicated)
      EXPECT_EQ(names_in(out), std::set<std::string>{"notes.txt"});
    else
      EXPECT_EQ(names_in(out), (std::set<std::string>{"DDDDDDDD.ts", "notes.txt"}));
  }
}
