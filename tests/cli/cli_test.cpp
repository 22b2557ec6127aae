/*
 * Checks the command line at two levels. Option parsing, the help text, JSON escaping and the exit
 * status are called directly, while the run tests start the built program and compare its output
 * and exit code. Those runs work on small files in a temporary folder and name FAKE_CHILD as their
 * ffmpeg. What the fake does is set in the FAKE_CHILD_STEPS environment variable, which the
 * program inherits, so a test must set it before the start and empty it afterwards. The signal
 * test starts the program itself, because it needs the process id while the output is still
 * coming.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/os/process.hpp"
#include "batch/texts.hpp"
#include "cli/check.hpp"
#include "cli/json_line.hpp"
#include "cli/options.hpp"
#include "cli/report.hpp"
#include "cli/texts.hpp"
#include "support/environment.hpp"
#include "support/temp_dir.hpp"

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quillmar;
using Strings = std::vector<std::string>;

// The command line's options: the window's defaults, both spellings of a
// value, switches, and "--" before inputs that look like options.
TEST(CliOptions, ReadsWhatTheWindowHolds) {
  // One input and no option, so each field checked below holds its default. The seconds stay text
  // at this stage, "10" and not a number.
  const auto defaults = cli::parse_options({"a.mp4"});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->inputs, Strings{"a.mp4"});
  EXPECT_EQ(defaults->fields.seconds, "10");
  EXPECT_EQ(defaults->fields.ext, "ts");
  EXPECT_EQ(defaults->fields.prefix, "");
  EXPECT_EQ(defaults->fields.playlist_name, "playlist.m3u8");
  EXPECT_TRUE(defaults->fields.make_m3u8);
  EXPECT_FALSE(defaults->fields.strict || defaults->fields.random_mode || defaults->json);
  EXPECT_EQ(defaults->fields.ffmpeg, "");
  EXPECT_EQ(defaults->fields.jobs, 1u);
  EXPECT_TRUE(defaults->fields.named_ffmpeg_only);

  // Mixes "--name value" with "--name=value". The empty string after --prefix counts as a value
  // that was given, and the space in the --ffmpeg path is kept. Inputs stand on both sides of "--"
  // to show that they are gathered into one list in the order given.
  const auto all = cli::parse_options({"--seconds", "2.5", "--ext=.mp4", "--prefix", "", "--strict", "--random",
                                       "--json", "--ffmpeg=/opt/ff mpeg", "--no-playlist", "a", "--", "-b", "--c"});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->fields.seconds, "2.5");
  EXPECT_EQ(all->fields.ext, ".mp4");  // checked and trimmed as the window does, at Start
  EXPECT_EQ(all->fields.prefix, "");
  EXPECT_EQ(all->fields.ffmpeg, "/opt/ff mpeg");
  EXPECT_FALSE(all->fields.make_m3u8);
  EXPECT_TRUE(all->fields.strict && all->fields.random_mode && all->json);
  EXPECT_EQ(all->inputs, (Strings{"a", "-b", "--c"}));

  // The later option wins: --playlist switches the playlist on again after --no-playlist. A lone
  // "-" is an input, not an unknown option.
  const auto named = cli::parse_options({"--no-playlist", "--playlist", "list", "-"});
  ASSERT_TRUE(named);
  EXPECT_TRUE(named->fields.make_m3u8);
  EXPECT_EQ(named->fields.playlist_name, "list");
  EXPECT_EQ(named->inputs, Strings{"-"});

  // Neither action depends on the inputs: -h comes without one, and --version is recognised after
  // one.
  EXPECT_EQ(cli::parse_options({"-h"})->action, cli::Options::Action::help);
  EXPECT_EQ(cli::parse_options({"a", "--version"})->action, cli::Options::Action::version);
  const auto check = cli::parse_options({"--check", "--json", "p.m3u8", "q.m3u8"});
  EXPECT_EQ(check->action, cli::Options::Action::check);
  EXPECT_EQ(check->inputs, (Strings{"p.m3u8", "q.m3u8"}));
  EXPECT_EQ(cli::parse_options({"--jobs", "4", "a"})->fields.jobs, 4u);
  // Zero asks for one job per core. hardware_concurrency() may return 0 when the count is unknown,
  // so the expected value is held to at least 1.
  EXPECT_EQ(cli::parse_options({"--jobs=0", "a"})->fields.jobs, std::max(1u, std::thread::hardware_concurrency()));

  struct Refused {
    Strings args;
    std::string first_line;
  };
  // A switch given a value is reported as unknown with its whole spelling, "--strict=yes". An
  // option that takes a value uses the next argument even if it starts with a dash, so "-1"
  // reaches the range check instead of being called an unknown option. The full-width digit is
  // refused because it is not ASCII, and 10000 is one past the upper limit.
  const Refused refused[] = {
      {{"--bogus"}, "quillmar-cli：未知选项 --bogus。用 --help 查看用法。"},
      {{"--strict=yes"}, "quillmar-cli：未知选项 --strict=yes。用 --help 查看用法。"},
      {{"-x"}, "quillmar-cli：未知选项 -x。用 --help 查看用法。"},
      {{"a", "--seconds"}, "quillmar-cli：选项 --seconds 需要一个值。"},
      {{"--jobs"}, "quillmar-cli：选项 --jobs 需要一个值。"},
      {{"--jobs", "-1"}, "quillmar-cli：--jobs 需要 0 到 9999 的整数，而不是“-1”。"},
      {{"--jobs=２"}, "quillmar-cli：--jobs 需要 0 到 9999 的整数，而不是“２”。"},
      {{"--jobs", "10000"}, "quillmar-cli：--jobs 需要 0 到 9999 的整数，而不是“10000”。"},
  };
  for (const Refused& r : refused) {
    const auto parsed = cli::parse_options(r.args);
    ASSERT_FALSE(parsed) << r.first_line;
    // Only the first line is compared. If the error has no line break, find returns npos and
    // substr takes the whole text, so both shapes work.
    EXPECT_EQ(parsed.error().substr(0, parsed.error().find('\n')), r.first_line);
  }
}

// Every option of the table is in --help, in both languages with its
// default, and in the man page as roff spells it.
TEST(CliOptions, EveryOptionIsInTheHelpAndTheManPage) {
  const std::string help = cli::texts::help();
  std::ifstream man_file(MAN_PAGE);
  const std::string man{std::istreambuf_iterator<char>(man_file), {}};
  // A stream that failed to open reads as an empty string. Stopping here reports the path once,
  // instead of one failure for every option in the table.
  ASSERT_FALSE(man.empty()) << MAN_PAGE;
  // In roff a literal hyphen is written with a backslash, so "--no-playlist" becomes
  // "\-\-no\-playlist".
  const auto roff = [](std::string_view option) {
    std::string out;
    for (const char c : option) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  for (const cli::OptionDef& option : cli::option_table()) {
    const std::string name(option.name);
    // Both languages share one help text, so each option is looked up twice, with its Chinese and
    // its English argument name. For --seconds the first heading is a line break, two spaces and
    // "--seconds 秒数".
    for (const std::string_view argument : {option.argument_zh, option.argument_en}) {
      std::string heading("\n  ");
      if (!option.alias.empty()) heading.append(option.alias).append(", ");
      heading.append(name);
      if (!argument.empty()) heading.append(" ").append(argument);
      // The added space ends the match at a whole word; without it a longer option or argument
      // with the same beginning would satisfy the search. append changes heading itself, so the
      // failure message shows exactly what was searched for.
      EXPECT_NE(help.find(heading.append(" ")), std::string::npos) << heading;
    }

    std::string entry;
    // The macro follows the option's shape: .BI for a name with an argument, .BR for an alias
    // beside the name, .B for a plain switch. The value case is tested first, so an option with a
    // value is looked up by its long name alone.
    if (option.set_value)
      entry = ".BI " + roff(name) + " \" " + std::string(option.argument_en) + "\"";
    else if (!option.alias.empty())
      entry = ".BR " + roff(option.alias) + " \", \" " + roff(name);
    else
      entry = ".B " + roff(name);
    // The line breaks on both sides make the entry match a complete line of the man page, not a
    // mention inside a sentence.
    EXPECT_NE(man.find("\n" + entry + "\n"), std::string::npos) << entry;
  }
  // A remaining "{}" would be a placeholder that was never filled in.
  EXPECT_EQ(help.find("{}"), std::string::npos);
  EXPECT_NE(help.find("  --seconds 秒数      切片时长，默认 10\n"), std::string::npos);
  EXPECT_NE(help.find("  --jobs N            files sliced at once (default 1; 0: one per core); each\n"
                      "                      file's log"),
            std::string::npos);
}

// The exit status is the batch's outcome, or what a stop request asked for.
TEST(CliExitStatus, FromTheOutcome) {
  using Outcome = BatchEnd::Outcome;
  // Each row is the outcome, stopped_by and the expected status. With stopped_by 0 only done gives
  // 0; a non-zero stopped_by is returned as it is, even for a batch that was done (143 gives 143).
  const std::tuple<Outcome, int, int> cases[] = {
      {Outcome::done, 0, 0},  {Outcome::failed, 0, 1},      {Outcome::stopped, 0, 1},
      {Outcome::error, 0, 1}, {Outcome::stopped, 130, 130}, {Outcome::done, 143, 143},
  };
  for (const auto& [outcome, stopped_by, status] : cases) {
    BatchEnd end;
    end.outcome = outcome;
    EXPECT_EQ(cli::exit_status(end, stopped_by), status) << static_cast<int>(outcome) << " " << stopped_by;
  }
}

TEST(CliJson, EscapesEveryText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain 中文", "\"plain 中文\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nline\r\x01", "\"tab\\there\\nline\\r\\u0001\""},
      {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(cli::json_string(text), json);
  // Fields appear in the order of the calls. A whole number is written with a fraction (10 becomes
  // 10.0), an empty optional becomes null, and line() closes the object and ends it with a line
  // break.
  EXPECT_EQ(cli::JsonLine("x").number("n", 10).number_or_null("m", std::nullopt).flag("f", true).line(),
            "{\"event\":\"x\",\"n\":10.0,\"m\":null,\"f\":true}\n");
}

namespace {

// The status stays -1 when the program could not be started or its status could not be read, which
// matches none of the exit codes the tests expect.
struct CliRunResult {
  int status = -1;
  std::string out;
};

// Runs the command line with its output read to the end.
CliRunResult run_cli(Strings args) {
  // args is the function's own copy, so putting the program in front does not touch the caller's
  // list.
  args.insert(args.begin(), QUILLMAR_CLI);
  auto child = start_merged({args, {}});
  if (!child) return {};
  CliRunResult run;
  char buffer[4096];
  // The output is drained before waiting: a child whose pipe is full blocks until someone reads,
  // and waiting first could then hang both. Zero bytes mean the end of the output; a read error
  // also ends the loop and keeps what has arrived.
  for (;;) {
    const auto n = child.value()->read(buffer, sizeof buffer);
    if (!n || n.value() == 0) break;
    run.out.append(buffer, n.value());
  }
  const auto status = child.value()->wait();
  run.status = status ? static_cast<int>(status.value()) : -1;
  return run;
}

// Splits at line breaks and keeps empty lines. Text after the last break is dropped, so "a\n\nb"
// gives "a" and "".
Strings lines_of(const std::string& text) {
  Strings lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The events' names in order, the log's lines and the progress (which
// depends on timing) left out.
Strings events_of(const std::string& out) {
  Strings events;
  for (const std::string& line : lines_of(out)) {
    // The marker is 9 characters long, so the name starts at at + 9 and runs to the next quote. In
    // {"event":"x" the marker is at 1, the name at 10 and the closing quote at 11, which gives
    // length 1.
    const std::size_t at = line.find("\"event\":\"");
    if (at == std::string::npos) continue;
    const std::string name = line.substr(at + 9, line.find('"', at + 9) - at - 9);
    if (name != "log" && name != "progress") events.push_back(name);
  }
  return events;
}

// Returns the first line of that event, so with several files it is the first file's. The closing
// quote is part of the prefix, so a name never matches a longer one. With no such event the result
// is empty, and a search in it fails the check.
std::string event_line(const std::string& out, const std::string& name) {
  for (const std::string& line : lines_of(out))
    if (line.rfind("{\"event\":\"" + name + "\"", 0) == 0) return line;
  return {};
}

// Writes one byte, so that the file is not empty; existing content is replaced.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

}  // namespace

// --check runs Apple's rules on any playlist, slicing nothing: a line per
// finding, or JSON; exit 0 clean, 1 findings, 2 unreadable.
TEST(CliRun, ChecksPlaylistsAgainstApplesRules) {
  TempDir dir;
  // The two playlists differ only in the closing #EXT-X-ENDLIST, so the finding for the second can
  // come from nothing else. Both name a.ts, which is created below to keep a missing segment out
  // of the results.
  write_file(dir / "good.m3u8",
             "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:4.0,\na.ts\n"
             "#EXT-X-ENDLIST\n");
  write_file(dir / "open.m3u8",
             "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n"
             "#EXTINF:4.0,\na.ts\n");
  touch(dir / "a.ts");
  const std::string good = (dir / "good.m3u8").string(), open = (dir / "open.m3u8").string();
  const CliRunResult clean = run_cli({"--check", good});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(lines_of(clean.out), Strings{good + "：符合苹果的 HLS 规范"});
  // One playlist with a finding decides the status, although the first is clean. Results follow
  // the order of the arguments, so the last line belongs to the second playlist.
  const CliRunResult found = run_cli({"--check", good, open});
  EXPECT_EQ(found.status, 1);
  EXPECT_EQ(lines_of(found.out).back(), open + "：缺少结尾的 #EXT-X-ENDLIST");
  // The first playlist alone would give 1 and the missing one gives 2: the unreadable one decides,
  // yet the finding is still reported.
  const CliRunResult json = run_cli({"--check", "--json", open, (dir / "none.m3u8").string()});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(lines_of(json.out).front(), "{\"event\":\"check\",\"playlist\":" + cli::json_string(open) +
                                            ",\"findings\":[\"缺少结尾的 #EXT-X-ENDLIST\"]}");
  EXPECT_NE(lines_of(json.out).back().find("\"error\":"), std::string::npos) << json.out;
  // Naming no playlist at all is refused with the same status as an unreadable one.
  EXPECT_EQ(run_cli({"--check"}).status, 2);
}

// What a playlist names must be there, a multivariant playlist's variants
// are checked too, and what cannot be a playlist is refused at once with
// exit 2: a folder, a FIFO (never opened, so never waited on), a device, a
// file over the size limit, bytes that are not text.
TEST(CliRun, CheckReadsWhatThePlaylistNamesAndRefusesWhatIsNoPlaylist) {
  TempDir dir;
  const std::string media = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  write_file(dir / "v0.m3u8", media + "#EXTINF:4,\nv0_0.ts\n#EXTINF:4,\nv0_1.ts\n#EXT-X-ENDLIST\n");
  write_file(dir / "master.m3u8",
             "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=9,AVERAGE-BANDWIDTH=8,CODECS=\"mp4a.40.2\"\nv0.m3u8\n"
             "#EXT-X-STREAM-INF:BANDWIDTH=5,AVERAGE-BANDWIDTH=4,CODECS=\"mp4a.40.2\"\nv1.m3u8\n");
  // Of the two segments v0.m3u8 names, only this one is created, and v1.m3u8 is never written.
  // That gives the two expected lines: one segment of two missing, and one variant unreadable.
  touch(dir / "v0_0.ts");
  const std::string master = (dir / "master.m3u8").string();
  const CliRunResult checked = run_cli({"--check", master});
  EXPECT_EQ(checked.status, 1);
  const Strings said = lines_of(checked.out);
  // Asserted first, because the next checks index both lines.
  ASSERT_EQ(said.size(), 2u) << checked.out;
  EXPECT_EQ(said[0], master + "：变体 v0.m3u8：有 1 个切片文件不存在（共 2 个，第一个是 v0_1.ts）");
  // rfind with position 0 tests for a prefix, which leaves the reason after the colon free.
  EXPECT_EQ(said[1].rfind(master + "：变体播放列表 v1.m3u8 无法读取：", 0), 0u) << said[1];

  // A variant that names the multivariant playlist again is read once.
  write_file(dir / "loop.m3u8",
             "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=9,AVERAGE-BANDWIDTH=8,CODECS=\"mp4a.40.2\"\n"
             "loop.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=5,AVERAGE-BANDWIDTH=4,CODECS=\"mp4a.40.2\"\n"
             "v0.m3u8\n");
  // run_cli returns only when the program has ended, so following the loop without end would hang
  // here. The status is 1 because v0.m3u8 still lacks v0_1.ts.
  const CliRunResult loop = run_cli({"--check", (dir / "loop.m3u8").string()});
  EXPECT_EQ(loop.status, 1) << loop.out;

  std::filesystem::create_directory(dir / "folder.m3u8");
  write_file(dir / "huge.m3u8");
  // Enlarges the file to one byte over the limit, the smallest size that must be refused, without
  // writing the content out.
  std::filesystem::resize_file(dir / "huge.m3u8", cli::PLAYLIST_SIZE_LIMIT + 1);
  // The length is given because the text holds a NUL: 8 bytes of header and line break plus 3 more
  // make 11. Without it the string would stop at the NUL and the file would hold only the valid
  // first line.
  write_file(dir / "binary.m3u8", std::string("#EXTM3U\n\0\x01\xff", 11));
  Strings refused_ones{(dir / "folder.m3u8").string(), (dir / "huge.m3u8").string(), (dir / "binary.m3u8").string()};
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir / "fifo.m3u8").c_str(), 0600), 0);
  // /dev/zero has no end, so a program that read it until the end of the file would not return.
  refused_ones.insert(refused_ones.end(), {(dir / "fifo.m3u8").string(), "/dev/zero"});
#endif
  for (const std::string& path : refused_ones) {
    const CliRunResult refused = run_cli({"--check", path});
    EXPECT_EQ(refused.status, 2) << path;
    EXPECT_EQ(lines_of(refused.out).size(), 1u) << path << refused.out;
  }
}

// Exit 0 when every file is sliced, 1 when one failed, 2 when nothing
// started; the JSON events tell the batch, each task with its command, its
// result, outputs and reason, and the counts.
TEST(CliRun, ExitStatusAndEvents) {
  TempDir dir;
  touch(dir / "a.mp4");
  touch(dir / "b.mp4");

  set_environment("FAKE_CHILD_STEPS", "mimic");
  // The folder stands for the two files in it, taken as a.mp4 and then b.mp4.
  CliRunResult ok = run_cli({"--ffmpeg", FAKE_CHILD, "--json", dir.path().string()});
  EXPECT_EQ(ok.status, 0) << ok.out;
  // Without --jobs the files run one after the other, so each task_end comes before the next
  // task_start.
  EXPECT_EQ(events_of(ok.out),
            (Strings{"batch_start", "task_start", "task_end", "task_start", "task_end", "batch_end"}));
  const std::string start = event_line(ok.out, "task_start");
  EXPECT_NE(start.find("\"index\":1,\"files\":2,\"input\":" + cli::json_string((dir / "a.mp4").string())),
            std::string::npos)
      << start;
  // The search begins at the closing quote of the argument before -y, so the way the program's own
  // path is written does not matter.
  EXPECT_NE(
      start.find("\",\"-y\",\"-loglevel\",\"level+verbose\",\"-i\"," + cli::json_string((dir / "a.mp4").string())),
      std::string::npos)
      << start;
  const std::string end = event_line(ok.out, "task_end");
  // The outputs list the segment first and the playlist after it.
  EXPECT_NE(end.find("\"result\":\"ok\",\"outputs\":[" +
                     cli::json_string((dir / "out_slices" / "a" / "a_00000.ts").string()) + "," +
                     cli::json_string((dir / "out_slices" / "a" / "playlist.m3u8").string()) + "],\"reason\":null"),
            std::string::npos)
      << end;
  EXPECT_NE(
      event_line(ok.out, "batch_end")
          .find("\"result\":\"ok\",\"files\":2,\"succeeded\":2,\"failed\":0,\"failed_names\":[],\"ended_by\":null,"
                "\"not_started\":0,\"summary\":"
                "\"批量完成：共成功处理 2 个文件。\",\"warnings\":[],\"exit_status\":0}"),
      std::string::npos);

  // A finished file the log warned about: its task_end and batch_end carry
  // the warning, and the summary names its kind.
  const CliRunResult warned =
      run_cli({"--ffmpeg", FAKE_CHILD, "--json", "--no-playlist", "--ext", "mp3", (dir / "a.mp4").string()});
  EXPECT_EQ(warned.status, 0) << warned.out;
  // The expected warning comes from the program's own text function and is escaped in the same
  // way, so a change of wording does not break the test.
  const std::string warning = cli::json_string(texts::mpegts_segments_warning("mp3"));
  EXPECT_NE(event_line(warned.out, "task_end").find("\"warnings\":[" + warning + "]"), std::string::npos) << warned.out;
  EXPECT_NE(
      event_line(warned.out, "batch_end")
          .find(
              "\"summary\":\"批量完成：共成功处理 1 个文件。\\n其中 1 个文件有警告：扩展名与数据格式不符。请查看日志。\","
              "\"warnings\":[{\"input\":" +
              cli::json_string((dir / "a.mp4").string()) + ",\"warnings\":[" + warning + "]}]"),
      std::string::npos)
      << warned.out;

  // Progress as ffmpeg tells it: half of a 2 s input, whose one segment
  // covers it.
  set_environment("FAKE_CHILD_STEPS",
                  "out:\\x20\\x20Duration:\\x2000:00:02.00,\\x20start:\\x200\\n "
                  "out:frame=1\\x20time=00:00:01.00\\x20speed=1x\\r\\n sleep:600 mimic");
  // The steps are separated by spaces, so spaces inside the printed text are written as \x20. The
  // fake reports a duration of 2 s and then a time of 1 s, which makes 1 / 2 = 0.5; with a single
  // file the batch has the same share. The pause keeps the child running long enough for that
  // progress to be reported before the end.
  const CliRunResult slow = run_cli({"--ffmpeg", FAKE_CHILD, "--json", (dir / "a.mp4").string()});
  EXPECT_EQ(slow.status, 0);
  EXPECT_NE(slow.out.find("{\"event\":\"progress\",\"index\":1,\"files\":1,\"name\":\"a.mp4\",\"preparing\":false,"
                          "\"file_fraction\":0.5,\"batch_fraction\":0.5,"),
            std::string::npos)
      << slow.out;

  set_environment("FAKE_CHILD_STEPS", "exit:3");
  // The child's code 3 does not become the program's status: any failed file gives 1, and the 3
  // appears only in the reason.
  CliRunResult failed = run_cli({"--ffmpeg", FAKE_CHILD, "--json", (dir / "a.mp4").string()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(event_line(failed.out, "task_end")
                .find("\"result\":\"failed\",\"outputs\":[],\"reason\":\"失败：ffmpeg 退出码 3\""),
            std::string::npos)
      << failed.out;
  // Without --json the window's log lines, and its summary.
  CliRunResult text = run_cli({"--ffmpeg", FAKE_CHILD, (dir / "a.mp4").string()});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("\n[1/1] 开始处理：a.mp4\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n批量完成：成功 0 个，失败 1 个。\n失败文件：a.mp4\n"), std::string::npos) << text.out;
  set_environment("FAKE_CHILD_STEPS", "");

  // Refused before starting: the window's error texts.
  const std::pair<Strings, std::string> refused[] = {
      {{"--seconds", "0", (dir / "a.mp4").string()}, "切片时长必须是大于 0 的数字，例如 10。\n"},
      {{"--ffmpeg", FAKE_CHILD, (dir / "none.mp4").string()}, ""},
      {{"--bogus"}, "quillmar-cli：未知选项 --bogus。用 --help 查看用法。\n"},
      // A named ffmpeg that is not there runs nothing, not the one on PATH.
      {{"--ffmpeg", (dir / "no such ffmpeg").string(), (dir / "a.mp4").string()},
       "找不到指定的 ffmpeg：" + (dir / "no such ffmpeg").string() + "\n"},
      {{"--ffmpeg", "~/no-such-quillmar-ffmpeg", (dir / "a.mp4").string()},
       "找不到指定的 ffmpeg：~/no-such-quillmar-ffmpeg\n"},
  };
  for (const auto& [args, said] : refused) {
    const CliRunResult run = run_cli(args);
    EXPECT_EQ(run.status, 2) << run.out;
    // Only the beginning is compared, since more lines may follow the message. Output shorter than
    // the expected text simply fails to match.
    EXPECT_EQ(run.out.substr(0, said.size()), said);
  }
  // An extension of blanks only is refused. With --json the refusal is a single event, and no
  // batch_start comes before it.
  const CliRunResult json_refused = run_cli({"--json", "--ext", " ", (dir / "a.mp4").string()});
  EXPECT_EQ(json_refused.status, 2);
  EXPECT_EQ(events_of(json_refused.out), Strings{"refused"});
}

#ifndef _WIN32
// SIGINT and SIGTERM act as Stop: the batch says it stopped, the running
// ffmpeg and what it started end (one that ignores SIGTERM after the grace
// period), and the exit status is the shell's for that signal.
TEST(CliRun, SignalsStopAndEndTheTree) {
  struct Case {
    int signal_number;
    const char* steps;
    int status;
  };
  // The expected status is 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is 15
  // and gives 143.
  const Case cases[] = {
      {SIGINT, "pid grandchild:60000", 130},
      {SIGTERM, "pid grandchild:60000", 143},
      {SIGTERM, "ignore-term pid sleep:60000", 143},
  };
  for (const Case& c : cases) {
    TempDir dir;
    touch(dir / "a.mp4");
    touch(dir / "b.mp4");
    set_environment("FAKE_CHILD_STEPS", c.steps);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Kept in a variable because argv only points into it, and the text must live until the
    // program has been started.
    const std::string folder = dir.path().string();
    const char* argv[] = {QUILLMAR_CLI, "--ffmpeg", FAKE_CHILD, folder.c_str(), nullptr};
    pid_t cli = 0;
    ASSERT_EQ(::posix_spawn(&cli, QUILLMAR_CLI, &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The started program has its own copy of the environment, so this does not change its steps;
    // it only keeps them from later tests.
    set_environment("FAKE_CHILD_STEPS", "");

    // Read until ffmpeg (and its own child) said who they are.
    std::string text;
    std::vector<pid_t> started;
    char buffer[4096];
    // Steps run in order, so the grandchild's line comes after the pid line, and waiting for the
    // last label is enough to have both.
    const std::string last = std::string(c.steps).find("grandchild") != std::string::npos ? "grandchild " : "pid ";
    // Also waits for the line break after the label, because a read may end in the middle of the
    // number and a cut process id would name another process.
    while (text.find(last) == std::string::npos || text.find('\n', text.find(last)) == std::string::npos) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      // The end of the output or a read error before the ids have arrived fails the test here
      // instead of looping forever.
      ASSERT_GT(n, 0) << text;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    // The leading line break accepts a label only at the start of a line, and stol stops at the
    // first character after the digits. The row without a grandchild yields one id.
    for (const char* label : {"\npid ", "\ngrandchild "})
      if (const std::size_t at = text.find(label); at != std::string::npos)
        started.push_back(static_cast<pid_t>(std::stol(text.substr(at + std::char_traits<char>::length(label)))));
    ASSERT_FALSE(started.empty()) << text;

    ::kill(cli, c.signal_number);
    // The read returns 0 only when every process holding the write end has closed it, which is why
    // the test closed its own copy after the start.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(cli, &status, 0), cli);
    // The program has to catch the signal and exit by itself; had the signal killed it, WIFEXITED
    // would be false.
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
    EXPECT_NE(text.find("正在停止当前 ffmpeg 任务...\n"), std::string::npos) << text;
    EXPECT_NE(text.find("任务已停止，已完成 0 / 2 个文件。"), std::string::npos) << text;
    EXPECT_EQ(text.find("[2/2]"), std::string::npos) << text;  // the next file never started
    for (const pid_t pid : started) {
      // Gone, or a zombie waiting for init.
      bool gone = false;
      // These processes are not children of the test, so waitpid cannot be used on them and /proc
      // is polled instead, up to 100 times with 50 ms between, about 5 s. A stat file that cannot
      // be read means the process has gone. The state letter follows the name in parentheses, so
      // ") Z " marks a zombie.
      for (int i = 0; i < 100 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        gone = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_TRUE(gone) << "process " << pid << " still runs";
    }
  }
}
#endif
