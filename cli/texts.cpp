/*
 * Builds the command line's texts as strings and prints nothing itself. The help is put together
 * from fixed paragraphs and the option table, walked once per language, while the other texts join
 * their arguments into fixed sentences. Help and version end in a newline; the messages do not, so
 * whoever prints them has to end the line.
 */
#include "cli/texts.hpp"

#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "cli/options.hpp"

namespace quillmar::cli::texts {

namespace {

// Columns a terminal gives a text: two for the CJK ideographs and the
// full-width forms the help uses, one for the rest.
std::size_t columns(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // The loop has no step of its own: it ends only because decoding moves pos past the character
    // read.
    const char32_t cp = decode_utf8(text, pos);
    const bool wide =
        (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60);
    count += wide ? 2 : 1;
  }
  return count;
}

// The options in one language: the option and its argument in a column of
// 20, then what it does, its later lines indented to match.
std::string option_lines(bool chinese) {
  constexpr std::size_t COLUMN = 20;
  // Two spaces before the option plus its column, so later help lines start at column 22, under
  // the first.
  const std::string indent(2 + COLUMN, ' ');
  std::string out;
  for (const OptionDef& option : option_table()) {
    std::string head;
    if (!option.alias.empty()) head.append(option.alias).append(", ");
    head.append(option.name);
    const std::string_view argument = chinese ? option.argument_zh : option.argument_en;
    if (!argument.empty()) head.append(" ").append(argument);
    std::string help(chinese ? option.help_zh : option.help_en);
    // Only the first "{}" is filled in, and an option whose help holds one must have default_text
    // set, since it is called unchecked. This comes before the indenting, so a default with line
    // breaks would be indented too.
    if (const std::size_t slot = help.find("{}"); slot != std::string::npos)
      help.replace(slot, 2, option.default_text());
    // The next search starts behind the indent just inserted, at the text of the line it belongs
    // to.
    for (std::size_t line = help.find('\n'); line != std::string::npos;
         line = help.find('\n', line + 1 + indent.size()))
      help.insert(line + 1, indent);
    // Measured in terminal columns, not bytes: "--seconds 秒数" is 9 + 1 + 4 = 14 wide, though its
    // bytes number 16, and gets 6 spaces. A head of 20 columns or more gets a single space, so its
    // help starts further right than the others.
    const std::size_t width = columns(head);
    out += "  ";
    out += head;
    out.append(width < COLUMN ? COLUMN - width : 1, ' ');
    out += help;
    out += '\n';
  }
  return out;
}

}  // namespace

// Each option list ends in a newline and the raw string after it begins with one, which together
// leave a blank line. The exit codes are plain text here, so a change to exit_status has to be
// repeated in both languages.
std::string help() {
  return R"(用法：quillmar-cli [选项] 输入...
用 ffmpeg 把视频按固定时长切片，可生成 HLS 播放列表（m3u8）。
输入是视频文件或目录（只扫描目录本身中的视频文件）；每个文件的切片写入源文件旁的 out_slices。

)" + option_lines(true) +
         R"(
退出码：0 全部成功；1 有文件失败；2 未开始（设置有误、找不到 ffmpeg）；
130/143 被 SIGINT/SIGTERM（Ctrl+C）停止，当前 ffmpeg 及其子进程随之结束。

Usage: quillmar-cli [options] INPUT...
Cuts videos into segments of a fixed duration with ffmpeg, optionally with
an HLS playlist (m3u8). An input is a video file or a folder (only the videos
directly in it); each file's segments go into out_slices beside it.

)" + option_lines(false) +
         R"(
Exit status: 0 every file sliced; 1 some failed; 2 refused before starting
(bad settings, no ffmpeg); 130/143 stopped by SIGINT/SIGTERM (Ctrl+C), which
end the running ffmpeg and everything it started.
)";
}

// QUILLMAR_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
std::string version() { return "quillmar-cli " QUILLMAR_VERSION "\n"; }

std::string nothing_to_check() {
  return "quillmar-cli：--check 需要至少一个播放列表。\nquillmar-cli: --check needs at least one playlist.";
}
std::string unreadable_playlist(std::string_view playlist, std::string_view error) {
  return std::string(playlist) + "：无法读取：" + valid_utf8(error);
}
std::string playlist_keeps_the_rules(std::string_view playlist) {
  return std::string(playlist) + "：符合苹果的 HLS 规范";
}
std::string no_such_playlist() { return "文件不存在"; }
std::string playlist_is_folder() { return "这是文件夹，不是播放列表"; }
std::string playlist_not_a_file() { return "这不是普通文件（可能是管道或设备），不读取"; }
std::string playlist_too_large(std::uintmax_t size, std::uintmax_t limit) {
  // The shift drops the fraction of a MiB: 1,572,864 bytes, which is 1.5 MiB, is shown as 1.
  return "文件有 " + std::to_string(size >> 20) + " MiB，比任何播放列表都大（上限 " + std::to_string(limit >> 20) +
         " MiB），不读取";
}
std::string playlist_unreadable() { return "读取失败"; }
std::string playlist_not_text() { return "不是文本文件（含有 NUL 字节或不是 UTF-8），不像播放列表"; }
std::string media_missing(std::size_t missing, std::size_t listed, std::string_view first) {
  // Meant for at least one missing file: 0 of 0 would also take this branch and report that all
  // are missing.
  if (missing == listed)
    return "全部 " + std::to_string(listed) + " 个切片文件都不存在（第一个是 " + std::string(first) + "）";
  return "有 " + std::to_string(missing) + " 个切片文件不存在（共 " + std::to_string(listed) + " 个，第一个是 " +
         std::string(first) + "）";
}
std::string variant_unreadable(std::string_view variant, std::string_view error) {
  return "变体播放列表 " + std::string(variant) + " 无法读取：" + valid_utf8(error);
}
std::string variant_finding(std::string_view variant, std::string_view finding) {
  return "变体 " + std::string(variant) + "：" + std::string(finding);
}
std::string playlist_finding(std::string_view playlist, std::string_view finding) {
  return std::string(playlist) + "：" + std::string(finding);
}

std::string unknown_option(std::string_view option) {
  return "quillmar-cli：未知选项 " + valid_utf8(option) + "。用 --help 查看用法。\nquillmar-cli: unknown option " +
         valid_utf8(option) + "; see --help.";
}

std::string missing_value(std::string_view option) {
  return "quillmar-cli：选项 " + std::string(option) + " 需要一个值。\nquillmar-cli: option " + std::string(option) +
         " needs a value.";
}

// The range is written out in both sentences, so it has to be changed together with the limits the
// option accepts.
std::string bad_jobs(std::string_view value) {
  return "quillmar-cli：--jobs 需要 0 到 9999 的整数，而不是“" + valid_utf8(value) +
         "”。\nquillmar-cli: --jobs needs a whole number from 0 to 9999, not \"" + valid_utf8(value) + "\".";
}

}  // namespace quillmar::cli::texts
