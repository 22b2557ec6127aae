/*
 * Parses the command line by means of one table, whose rows hold an option's names, its help in
 * two languages and the function that applies it. Parsing looks each option up, finds its value if
 * it takes one, and lets the row's function change the Options being built. Arguments are applied
 * from left to right, so a later setting generally replaces an earlier one. The first refusal ends
 * the parse and is returned as the error.
 */
#include "cli/options.hpp"

#include <algorithm>
#include <thread>

#include "cli/texts.hpp"

namespace quillmar::cli {

namespace {

using Refusal = std::optional<std::string>;

// --jobs: a count in ASCII digits; 0 is one per core.
std::optional<std::size_t> read_jobs(std::string_view value) {
  // Four digits at most keep the count at 9999 or below, so the sum cannot overflow. "0008" is
  // read as 8, but "00008", "+4" and an empty value are refused.
  if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::size_t jobs = 0;
  // For "12" the count goes from 0 to 1, then 1 * 10 + 2 = 12.
  for (const char digit : value) jobs = jobs * 10 + static_cast<std::size_t>(digit - '0');
  // hardware_concurrency may return 0 when the number of cores is unknown; at least one job is
  // then used.
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  return jobs;
}

// A text option: its value goes to the field as given.
template <std::string SettingsFields::*FIELD>
Refusal set_text(Options& options, const std::string& value) {
  // Nothing is checked here, so no text is refused at this point; main passes the fields to
  // check_settings once all arguments are read.
  options.fields.*FIELD = value;
  return std::nullopt;
}

// The help takes its default values from here, so they follow the initial values of SettingsFields
// without being written twice.
const SettingsFields DEFAULTS{};

// Each row names only the members it sets; GCC 12 warns of every member a
// designated initializer leaves to its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const OptionDef TABLE[] = {
    {.name = "--seconds",
     .argument_zh = "秒数",
     .argument_en = "N",
     .set_value = set_text<&SettingsFields::seconds>,
     .help_zh = "切片时长，默认 {}",
     .help_en = "segment duration in seconds (default {})",
     .default_text = [] { return DEFAULTS.seconds; }},
    {.name = "--ext",
     .argument_zh = "扩展名",
     .argument_en = "EXT",
     .set_value = set_text<&SettingsFields::ext>,
     .help_zh = "切片扩展名，默认 {}",
     .help_en = "segment extension (default {})",
     .default_text = [] { return DEFAULTS.ext; }},
    {.name = "--prefix",
     .argument_zh = "前缀",
     .argument_en = "PREFIX",
     .set_value = set_text<&SettingsFields::prefix>,
     .help_zh = "输出前缀；留空时：单文件用原文件名，批量时每个文件用自己的文件名",
     .help_en = "name prefix; empty: each file's own name"},
    // A playlist named is a playlist wanted, whatever came before.
    {.name = "--playlist",
     .argument_zh = "文件名",
     .argument_en = "NAME",
     .set_value = [](Options& o, const std::string& v) -> Refusal {
       // The last of --playlist and --no-playlist decides: "--playlist a.m3u8 --no-playlist" makes
       // none, although the name stays set.
       o.fields.playlist_name = v;
       o.fields.make_m3u8 = true;
       return std::nullopt;
     },
     .help_zh = "生成 m3u8 播放列表（默认生成，文件名默认 {}）",
     .help_en = "make a playlist (the default) named NAME (default {})",
     .default_text = [] { return DEFAULTS.playlist_name; }},
    {.name = "--no-playlist",
     .set_switch = [](Options& o) { o.fields.make_m3u8 = false; },
     .help_zh = "不生成播放列表",
     .help_en = "make no playlist"},
    {.name = "--strict",
     .set_switch = [](Options& o) { o.fields.strict = true; },
     .help_zh = "严格按秒切片（每片精准时长+关键帧对齐+重编码）",
     .help_en = "exact segments: key frames aligned, re-encoded"},
    {.name = "--ladder",
     .argument_zh = "档位",
     .argument_en = "RUNGS",
     .set_value = set_text<&SettingsFields::ladder>,
     .help_zh =
         "多码率（自适应）：auto 按源画面自动选 2 至 5 档，或写画面短边\n长度，例如 720,480,360；需要 --strict 和播放列表",
     .help_en = "an adaptive ladder: \"auto\" (2 to 5 rungs that fit the\nsource) or shorter sides such as "
                "720,480,360; needs\n--strict and a playlist"},
    {.name = "--random",
     .set_switch = [](Options& o) { o.fields.random_mode = true; },
     .help_zh = "随机文件名（每片随机 8 位）",
     .help_en = "random segment names (8 letters or digits)"},
    {.name = "--ffmpeg",
     .argument_zh = "路径",
     .argument_en = "PATH",
     .set_value = set_text<&SettingsFields::ffmpeg>,
     .help_zh = "ffmpeg 程序，找不到时不切片；默认先在 PATH 中查找，再找本程序所在的目录",
     .help_en = "the ffmpeg program, nothing sliced when it is not there;\ndefault: on PATH, then beside this program"},
    {.name = "--jobs",
     .argument_zh = "N",
     .argument_en = "N",
     .set_value = [](Options& o, const std::string& v) -> Refusal {
       // An unreadable count ends the parse with a message and leaves the field as it was.
       const auto jobs = read_jobs(v);
       if (!jobs) return texts::bad_jobs(v);
       o.fields.jobs = *jobs;
       return std::nullopt;
     },
     .help_zh = "同时切片的文件数，默认 {}；0 为处理器核数。同时切片时，\n每个文件的日志在它结束时整段输出",
     .help_en = "files sliced at once (default {}; 0: one per core); each\nfile's log is written as one block when it "
                "ends",
     .default_text = [] { return std::to_string(DEFAULTS.jobs); }},
    {.name = "--json",
     .set_switch = [](Options& o) { o.json = true; },
     .help_zh = "每行输出一个 JSON 事件，而不是日志",
     .help_en = "one JSON event per line instead of the log"},
    // The playlists to check are the inputs.
    {.name = "--check",
     .argument_zh = "播放列表...",
     .argument_en = "PLAYLIST...",
     .set_switch =
         [](Options& o) {
           // Replaces only the default action, so --help or --version wins over --check in either
           // order: given earlier it is kept here, given later it overwrites check.
           if (o.action == Options::Action::run) o.action = Options::Action::check;
         },
     .help_zh = "按苹果的 HLS 规范检查已有的播放列表，不切片；\n退出码 0 符合，1 有不符之处，2 无法读取",
     .help_en = "check existing playlists against Apple's HLS rules,\nslicing nothing; exit 0 clean, 1 findings, 2 "
                "unreadable"},
    {.name = "--help",
     .alias = "-h",
     .set_switch = [](Options& o) { o.action = Options::Action::help; },
     .help_zh = "显示本帮助",
     .help_en = "show this help"},
    {.name = "--version",
     .alias = "-V",
     .set_switch = [](Options& o) { o.action = Options::Action::version; },
     .help_zh = "显示版本",
     .help_en = "show the version"},
};
#pragma GCC diagnostic pop

// Matches the whole name or the alias, so shortened names such as "--sec" are not found. The
// pointer is into the static table and stays valid; null means no such option.
const OptionDef* find_option(std::string_view name) {
  const auto found = std::find_if(std::begin(TABLE), std::end(TABLE),
                                  [&](const OptionDef& o) { return o.name == name || o.alias == name; });
  return found == std::end(TABLE) ? nullptr : found;
}

}  // namespace

// The span views the static table, so callers may keep it.
std::span<const OptionDef> option_table() { return TABLE; }

Result<Options> parse_options(const std::vector<std::string>& args) {
  Options options;
  // Set for every command line, whether or not --ffmpeg is given.
  options.fields.named_ffmpeg_only = true;

  bool only_inputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as inputs. After "--" everything does, which lets a
    // file name start with a dash.
    if (only_inputs || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_inputs = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=" the position is npos and substr takes the whole argument. "--seconds=10" gives
    // the name "--seconds" and, below, the value "10".
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const OptionDef* option = find_option(name);
    if (option && option->set_value) {
      std::string value;
      if (equals != std::string::npos) {
        // Only the first "=" splits, so the value may contain more of them. "--prefix=" gives an
        // empty value, which is not the same as a missing one.
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken as it is, even if it starts with a dash: "--prefix --json"
        // sets the prefix to "--json". Advancing i keeps it from being read again as an input or
        // option.
        value = args[++i];
      } else {
        return Error{texts::missing_value(name)};
      }
      if (auto refusal = option->set_value(options, value)) return Error{std::move(*refusal)};
      continue;
    }
    // A switch takes no value.
    if (!option || equals != std::string::npos) return Error{texts::unknown_option(arg)};
    // Reached only by a known option without set_value, so each such row in the table must have
    // set_switch.
    option->set_switch(options);
  }
  return options;
}

}  // namespace quillmar::cli
