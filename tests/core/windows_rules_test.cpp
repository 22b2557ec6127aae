// The Windows rules as a Windows build applies them by default.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/command_line.hpp"
#include "base/os/home_folder.hpp"
#include "base/path_text.hpp"
#include "batch/cleanup.hpp"
#include "batch/job_output.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/tool_location.hpp"
#include "planning/input_files.hpp"
#include "planning/name_rules.hpp"
#include "planning/output_plan.hpp"
#include "planning/wildcard.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

TEST(WindowsRules, OutputFoldersAndCommandLineUseBackslashes) {
  const auto tasks = build_slice_tasks({"C:/My Videos/a.mp4"}, "", "x:list", true);
  ASSERT_EQ(tasks.size(), 1u);
  // Only the separator added by the join is a backslash; the typed part keeps its forward slashes.
  EXPECT_EQ(path_bytes(tasks[0].outdir), "C:/My Videos\\out_slices");
  // "x:" goes as if it were a drive, and the missing extension is added.
  EXPECT_EQ(tasks[0].playlist_name, "list.m3u8");
  const auto cmd =
      build_command({{"C:\\My Videos\\a.mp4", "C:\\My Videos\\out_slices", "a", "playlist.m3u8"},
                     {.seconds = 10, .ext = "ts", .make_m3u8 = true}},
                    "C:\\tools\\ffmpeg.exe", "", [](const fs::path&, const fs::path&) { return VideoFacts{}; });
  // Only arguments with spaces are quoted, so the ffmpeg path stays bare. The lambda above
  // supplies default VideoFacts, so no real video is needed.
  EXPECT_EQ(
      format_command(cmd->args),
      "C:\\tools\\ffmpeg.exe -y -loglevel level+verbose -i \"C:\\My Videos\\a.mp4\" -map 0:V:0 -map 0:a:0? -dn -sn -c:v copy -c:a copy "
      "-f hls -hls_time 10.0 -hls_playlist_type vod -hls_flags independent_segments -hls_segment_filename "
      "\"C:\\My Videos\\out_slices\\a_%05d.ts\" \"C:\\My Videos\\out_slices\\playlist.m3u8\"");
  EXPECT_EQ(build_outdir_preview({"C:\\v\\a.mp4", "C:\\v\\b.mp4"}),
            "多个目录：分别输出到各自目录下的 out_slices\\文件名");
  // The stems "a" and "A" would share one folder on a file system that ignores case, so the second
  // gets "_2".
  const auto dirs = build_output_dirs({"C:\\v\\a.mp4", "C:\\v\\A.mkv"});
  EXPECT_EQ(path_bytes(dirs[1]), "C:\\v\\out_slices\\A_2");
}

TEST(WindowsRules, FfmpegFieldWithForwardSlashesRunsWithBackslashes) {
  TempDir dir;
  write_file(dir / "tools" / "ffmpeg.exe");
  std::string typed = path_bytes(dir / "tools" / "ffmpeg.exe");
  for (char& c : typed)
    if (c == '\\') c = '/';
  ToolEnvironment env;
  // Compared as bytes, because fs::path equality on Windows treats both separators alike and would
  // hide a missing conversion.
  EXPECT_EQ(path_bytes(find_ffmpeg(typed, env)), path_bytes(dir.path()) + "\\tools\\ffmpeg.exe");
}

TEST(WindowsRules, ProgramSearchTriesTheCurrentFolderFirstAndPathext) {
  TempDir dir;
  write_file(dir / "here" / "ffmpeg.exe");
  write_file(dir / "bin" / "ffmpeg.exe");
  write_file(dir / "bin" / "ffprobe.EXE");
  ToolEnvironment env;
  env.path_variable = path_bytes(dir / "bin");
  env.pathext = ".COM;.EXE";
  // The current folder belongs to the whole process. It is put back before the checks, so the
  // temporary folder is no longer in use when dir goes out of scope.
  const fs::path saved = fs::current_path();
  fs::current_path(dir / "here");
  const fs::path here = search_program("ffmpeg", env);
  fs::current_path(saved);
  // The ".\" shows that the current folder won over bin. The extension is spelled as in PATHEXT,
  // not as in the file's own name "ffmpeg.exe".
  EXPECT_EQ(path_bytes(here), ".\\ffmpeg.EXE");
  EXPECT_EQ(path_bytes(search_program("ffprobe", env)), path_bytes(dir / "bin") + "\\ffprobe.EXE");
  EXPECT_TRUE(search_program("ffplay", env).empty());

  // A batch file would run through cmd.exe, which misreads "&" and "%".
  write_file(dir / "bin" / "ffplay.bat");
  write_file(dir / "bin" / "ffplay.cmd");
  // Listing both batch extensions changes nothing, and neither does typing ".bat" in full: the
  // result is still an empty path.
  env.pathext = ".COM;.EXE;.BAT;.CMD";
  EXPECT_TRUE(search_program("ffplay", env).empty());
  EXPECT_TRUE(search_program("ffplay.bat", env).empty());
}

// PATH and PATHEXT come from the UTF-16 environment: a folder outside the
// ANSI code page still finds its programs.
TEST(WindowsRules, EnvironmentIsReadAsUtf16) {
  TempDir dir;
  // The bytes are UTF-8. Given straight to fs::path, a narrow string would be read in the ANSI
  // code page.
  const fs::path folder = dir / path_from_bytes("用户 Zoë");
  write_file(folder / "ffmpeg.exe");
  write_file(folder / "ffprobe.exe");
  // Copied into strings, since the pointers from _wgetenv may not outlive a change to the
  // environment.
  const std::wstring saved_path = _wgetenv(L"PATH");
  const wchar_t* saved_ext = _wgetenv(L"PATHEXT");
  const std::wstring saved_pathext = saved_ext ? saved_ext : L"";
  _wputenv_s(L"PATH", folder.c_str());
  _wputenv_s(L"PATHEXT", L".EXE");
  const ToolEnvironment env = ToolEnvironment::current();
  // Restored before the checks, as env already holds its own values. An empty value removes the
  // variable, so a PATHEXT that was unset becomes unset again.
  _wputenv_s(L"PATH", saved_path.c_str());
  _wputenv_s(L"PATHEXT", saved_pathext.c_str());

  EXPECT_EQ(env.path_variable, path_bytes(folder));
  EXPECT_EQ(env.pathext, ".EXE");
  EXPECT_EQ(find_ffmpeg("", env), folder / "ffmpeg.EXE");
  EXPECT_EQ(find_ffprobe(folder / "ffmpeg.exe", env), folder / "ffprobe.EXE");
}

// A share or a literal path names the file typed, not another one.
TEST(WindowsRules, NetworkAndLiteralPathsKeepTheirPrefix) {
  TempDir dir;
  write_file(dir / "tools" / "ffmpeg.exe");
  const std::string literal = "\\\\?\\" + path_bytes(dir / "tools" / "ffmpeg.exe");
  ToolEnvironment env;
  env.path_variable = "";
  EXPECT_EQ(path_bytes(find_ffmpeg(literal, env)), literal);
  // Both leading slashes must survive as backslashes: with just one, the path would start at the
  // root of the current drive.
  EXPECT_EQ(path_bytes(path_string_form("//nas/tools/ffmpeg.exe")), "\\\\nas\\tools\\ffmpeg.exe");
}

TEST(WindowsRules, FfprobeExeBesideFfmpeg) {
  TempDir dir;
  write_file(dir / "ff" / "ffmpeg.exe");
  write_file(dir / "ff" / "ffprobe.exe");
  ToolEnvironment env;
  // With an empty search path, the hit has to come from beside the given ffmpeg.
  env.path_variable = "";
  EXPECT_EQ(find_ffprobe(dir / "ff" / "ffmpeg.exe", env).filename(), fs::path("ffprobe.exe"));
}

TEST(WindowsRules, HomeExpansionUsesTheProfile) {
  const char* profile = std::getenv("USERPROFILE");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(*expand_home("~\\ffmpeg.exe"), fs::path(profile) / "ffmpeg.exe");
  // Another user's home is taken as a sibling of this profile: with C:\Users\me, "~someone" gives
  // C:\Users\someone.
  EXPECT_EQ(*expand_home("~someone"), fs::path(profile).parent_path() / "someone");
}

TEST(WindowsRules, NamesMatchWithoutCaseAndPlaylistsGetCrLf) {
  // No NameCase is passed, so this checks that the Windows default folds case.
  EXPECT_TRUE(NamePattern::wildcard("a_*.ts").matches("A_00001.TS"));
  TempDir dir;
  write_file(dir / "out_slices" / "A_00000.TS");
  write_file(dir / "out_slices" / "b_00000.ts");
  // The prefix "a" claims "A_00000.TS" despite its case; "b_00000.ts" belongs to another prefix
  // and stays.
  ASSERT_TRUE(cleanup_previous_outputs({{dir / "a.mp4", dir / "out_slices", "a", ""}, {.ext = "ts"}}, {}).ok());
  EXPECT_FALSE(fs::exists(dir / "out_slices" / "A_00000.TS"));
  EXPECT_TRUE(fs::exists(dir / "out_slices" / "b_00000.ts"));
  EXPECT_TRUE(has_random_name_shape("AbCdEf12.TS", "ts"));
  UsedNames used;
  EXPECT_EQ(make_unique_filename("C:sub\\list.m3u8", used), "list.m3u8");
}

// NTFS allows a name holding a lone UTF-16 surrogate. Picking it, or a folder
// holding it, must not throw, and the path must still name the file.
TEST(WindowsRules, ALoneSurrogateInANameIsKept) {
  TempDir dir;
  const std::wstring name{L'a', wchar_t(0xD800), L'.', L'm', L'p', L'4'};
  const std::filesystem::path file = dir.path() / name;
  // The lone 0xD800 becomes the bytes ED A0 80 and must come back as that one unit, hence the
  // comparison of native strings.
  EXPECT_EQ(path_from_bytes(path_bytes(file)).native(), file.native());
  EXPECT_EQ(path_display(file.filename()), "a\uFFFD\uFFFD\uFFFD.mp4");  // each byte of the form
  EXPECT_EQ(dedupe_paths({file, file}).size(), 1u);
  EXPECT_FALSE(case_free_key(file).empty());
  EXPECT_NO_THROW(static_cast<void>(is_video_file(file)));

  // Wine's file systems refuse such names; Windows' own accept them.
  const HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system refuses such a name";
  // The handle was opened with share mode 0, so nothing else can open the file until it is closed.
  CloseHandle(handle);
  const auto found = collect_video_files(dir.path());
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front().native(), file.native());
}
