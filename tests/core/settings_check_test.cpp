/*
 * Exercises check_settings, which turns the raw text of a settings form into either a payload
 * ready to run or one refusal message. Each test starts from a Fields fixture whose values all
 * pass, changes the fields it is about, and reads back the payload or the exact error. Together
 * the cases fix the order of refusals: the selected files come first, then the duration, then the
 * extension or a missing ffmpeg. Tests that replace the process-wide PATH put it back before they
 * assert anything.
 */
#include "batch/settings_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/path_text.hpp"
#include "support/environment.hpp"
#include "support/temp_dir.hpp"

using namespace quillmar;
namespace fs = std::filesystem;

namespace {

// Messages are compared whole, so a change of wording in the checker has to be made here too.
const std::string DURATION = "切片时长必须是大于 0 的数字，例如 10。";
const std::string EXTENSION = "扩展名不能为空，例如 ts。";

// A baseline that check_settings accepts. The file a.mp4 really exists, because a selected file
// that is missing is refused before any other field is looked at.
struct Fields {
  TempDir dir;
  SettingsFields fields;
  Fields() {
    write_file(dir / "a.mp4", "x");
    fields.inputs = {dir / "a.mp4"};
    fields.seconds = "10";
    fields.ext = "ts";
    fields.playlist_name = "playlist.m3u8";
    // A program that exists at a known path, so a test that leaves this field alone gets the same
    // result whether or not ffmpeg is installed.
    fields.ffmpeg = path_bytes(FAKE_CHILD);
  }
};

}  // namespace

struct FieldCase {
  const char* seconds;
  const char* ext;
  std::string error;  // empty: accepted
  // The duration an accepted row must yield; refused rows leave it at 0, and it is not compared
  // for them.
  double read = 0;
};

// The duration is checked before the extension; each refusal is the box's
// exact text.
TEST(CheckSettings, DurationThenExtension) {
  // 1e-400 underflows to zero and 1e400 is beyond a double's range, so both are refused like plain
  // bad text. Leading dots are dropped from the extension, so "..ts" reads as "ts" while "."
  // leaves nothing. U+3000 is the full-width space and counts as blank. The row with both fields
  // wrong shows that the duration's message wins.
  const FieldCase cases[] = {
      {" 2.5 ", "ts", "", 2.5},   {".5", "ts", "", 0.5},        {"5.", "ts", "", 5},        {"0", "ts", DURATION},
      {"-3", "ts", DURATION},     {"abc", "ts", DURATION},      {".", "ts", DURATION},      {"", "ts", DURATION},
      {"1e-400", "ts", DURATION}, {"1e400", "ts", DURATION},    {"inf", "ts", DURATION},    {"10", "..ts", "", 10},
      {"10", ".", EXTENSION},     {"10", " \u3000", EXTENSION}, {"x", "", DURATION},        {"１０", "ts", "", 10},
      {"２．５", "ts", "", 2.5},  {"０", "ts", DURATION},       {"１０秒", "ts", DURATION}, {"10", " ｔｓ ", "", 10},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.seconds) + " / " + c.ext);
    // A new fixture for each row, so that no field carries over from the row before.
    Fields f;
    f.fields.seconds = c.seconds;
    f.fields.ext = c.ext;
    const auto payload = check_settings(f.fields);
    if (c.error.empty()) {
      ASSERT_TRUE(payload.ok()) << payload.error();
      EXPECT_EQ(payload->settings.seconds, c.read);
      // One constant is enough: "ts", "..ts" and the padded full-width form all read as "ts" in
      // the accepted rows.
      EXPECT_EQ(payload->settings.ext, "ts");
    } else {
      ASSERT_FALSE(payload.ok());
      EXPECT_EQ(payload.error(), c.error);
    }
  }
}

// An input method in full-width mode types letters and digits full width:
// they are read as ASCII, and nothing else is.
TEST(CheckSettings, FullWidthExtensionIsReadAsTyped) {
  // Case is kept, so full-width TS gives "TS", not "ts". The full-width stop is not turned into an
  // ASCII dot, so it stays at the front of the third row's result instead of being stripped. The
  // last row ends in a full-width space, which is trimmed.
  const std::pair<const char*, const char*> cases[] = {
      {"ｍｐ４", "mp4"}, {"ＴＳ", "TS"}, {"．ｍ３ｕ８", "．m3u8"}, {"ｍ４ｖ　", "m4v"}};
  for (const auto& [typed, read] : cases) {
    Fields f;
    f.fields.ext = typed;
    const auto payload = check_settings(f.fields);
    ASSERT_TRUE(payload.ok()) << typed;
    EXPECT_EQ(payload->settings.ext, read) << typed;
  }
}

TEST(CheckSettings, SelectionComesFirstAndNamesTheFirstMissingFile) {
  Fields f;
  // This bad duration stays in place for both checks below, so each refusal also shows that the
  // files are examined before the duration.
  f.fields.seconds = "x";
  f.fields.inputs.clear();
  EXPECT_EQ(check_settings(f.fields).error(), "请先选择至少一个视频文件。");

  // Two files are missing, but the message compared below holds only the first, in selection
  // order.
  f.fields.inputs = {f.dir / "a.mp4", f.dir / "gone.mp4", f.dir / "gone too.mp4"};
  EXPECT_EQ(check_settings(f.fields).error(), "以下文件不存在，请重新选择：\n" + path_display(f.dir / "gone.mp4"));
}

TEST(CheckSettings, PlansTheTasksWithTheNormalisedPlaylistName) {
  Fields f;
  write_file(f.dir / "b.mp4", "x");
  f.fields.inputs.push_back(f.dir / "b.mp4");
  // The name gains its extension, "list" becoming "list.m3u8". The prefix below loses its outer
  // spaces and is joined to the input's stem, so " P " and a.mp4 give "P_a".
  f.fields.playlist_name = "list";
  f.fields.prefix = " P ";
  f.fields.strict = true;
  f.fields.random_mode = true;
  auto payload = check_settings(f.fields);
  ASSERT_TRUE(payload.ok()) << payload.error();
  EXPECT_EQ(payload->ffmpeg, fs::path(FAKE_CHILD));
  ASSERT_EQ(payload->tasks.size(), 2u);
  EXPECT_EQ(payload->tasks[0].prefix, "P_a");
  EXPECT_EQ(payload->tasks[0].playlist_name, "list.m3u8");
  // Nothing above sets make_m3u8, so this also relies on SettingsFields turning it on by default.
  EXPECT_TRUE(payload->settings.strict && payload->settings.random_mode && payload->settings.make_m3u8);
  EXPECT_EQ(payload->settings.seconds, 10.0);

  // Without a playlist its field is not read.
  f.fields.make_m3u8 = false;
  // The field still holds "list", yet the planned task must carry an empty name.
  payload = check_settings(f.fields);
  ASSERT_TRUE(payload.ok());
  EXPECT_TRUE(payload->tasks[0].playlist_name.empty());
}

TEST(CheckSettings, NoFfmpegAnywhere) {
  Fields f;
  // The custom path does not exist, and PATH is then narrowed to a folder holding only a.mp4, so
  // neither route finds a program.
  f.fields.ffmpeg = (f.dir / "nowhere" / "ffmpeg").string();
  const char* saved = std::getenv("PATH");
  // Copied into a string, because the pointer from getenv may not stay valid once the variable is
  // changed.
  const std::string path = saved ? saved : "";
  set_environment("PATH", f.dir.path().string().c_str());
  const auto payload = check_settings(f.fields);
  set_environment("PATH", path.c_str());
  EXPECT_EQ(payload.error(), "找不到 ffmpeg，请先配置后再试。");
}

// The command line names ffmpeg for a script, which must get that one or
// nothing; the window falls back to the one on PATH. Earlier refusals keep
// their place, and the batch's width travels with the payload.
TEST(CheckSettings, ANamedFfmpegIsThatOneOrNone) {
  Fields f;
  fs::create_directory(f.dir / "bin");
  // Keeps the extension of the copied program, so the name is "ffmpeg.exe" where programs end in
  // .exe and plain "ffmpeg" where they have none.
  fs::copy_file(FAKE_CHILD, f.dir / "bin" / ("ffmpeg" + fs::path(FAKE_CHILD).extension().string()));
  const std::string missing = path_bytes(f.dir / "nowhere" / "ffmpeg");
  f.fields.ffmpeg = missing;
  f.fields.jobs = 3;
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  set_environment("PATH", path_bytes(f.dir / "bin").c_str());

  // All three checks run while PATH points at the copied program, and their results are kept for
  // later. An ASSERT here would return from the test on failure and leave PATH changed for the
  // tests that follow.
  const auto fallback = check_settings(f.fields);
  f.fields.named_ffmpeg_only = true;
  const auto named_only = check_settings(f.fields);
  f.fields.seconds = "0";
  const auto bad_duration = check_settings(f.fields);
  set_environment("PATH", path.c_str());

  ASSERT_TRUE(fallback.ok()) << fallback.error();
  // Only the folder is compared, since the file's name depends on the platform's extension.
  EXPECT_EQ(fallback->ffmpeg.parent_path(), f.dir / "bin");
  EXPECT_EQ(fallback->jobs, 3u);
  EXPECT_EQ(named_only.error(), "找不到指定的 ffmpeg：" + missing);
  // The named ffmpeg is still missing at this point, so the duration is shown to be refused first.
  EXPECT_EQ(bad_duration.error(), DURATION);
}

// A ladder re-encodes into a playlist: asked for with copying or without a
// playlist, or in a form that is no ladder, the batch does not start.
TEST(CheckSettings, ALadderNeedsStrictSlicingAndAPlaylist) {
  const std::string needs = "多码率（自适应）需要重新编码并生成播放列表：请同时打开“严格切片”和“生成 m3u8”。";
  struct Case {
    const char* ladder;
    bool strict, playlist;
    std::string error;
    LadderRequest read;
  };
  // Full-width digits are read as ASCII here too, so the second row gives sides 720 and 360. In
  // the last row the ladder is empty: strict slicing and the playlist are then not required, and
  // the request keeps its default value.
  const Case cases[] = {
      {"auto", true, true, "", {LadderRequest::Kind::automatic, {}}},
      {"７２０,360", true, true, "", {LadderRequest::Kind::sides, {720, 360}}},
      {"auto", false, true, needs, {}},
      {"auto", true, false, needs, {}},
      {"720p", true, true, "无法识别多码率档位“720p”：请写 auto，或用逗号分隔的画面短边长度，例如 720,480,360。", {}},
      {"", false, false, "", {}},
  };
  for (const Case& c : cases) {
    Fields f;
    f.fields.ladder = c.ladder;
    f.fields.strict = c.strict;
    f.fields.make_m3u8 = c.playlist;
    const auto payload = check_settings(f.fields);
    if (c.error.empty()) {
      ASSERT_TRUE(payload.ok()) << c.ladder << ": " << payload.error();
      EXPECT_EQ(payload->settings.ladder, c.read) << c.ladder;
    } else {
      ASSERT_FALSE(payload.ok()) << c.ladder;
      EXPECT_EQ(payload.error(), c.error) << c.ladder;
    }
  }
}
