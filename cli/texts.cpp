#include "cli/texts.hpp"

#include "base/path_text.hpp"
#include "base/utf8.hpp"

namespace quillmar::cli::texts {

std::string help() {
  return R"(用法：quillmar-cli [选项] 输入...
用 ffmpeg 把视频按固定时长切片，可生成 HLS 播放列表（m3u8）。
输入是视频文件或目录（只扫描目录本身中的视频文件）；每个文件的切片写入源文件旁的 out_slices。

  --seconds 秒数      切片时长，默认 10
  --ext 扩展名        切片扩展名，默认 ts
  --prefix 前缀       输出前缀；留空时：单文件用原文件名，批量时每个文件用自己的文件名
  --playlist 文件名   生成 m3u8 播放列表（默认生成，文件名默认 playlist.m3u8）
  --no-playlist       不生成播放列表
  --strict            严格按秒切片（每片精准时长+关键帧对齐+重编码）
  --ladder 档位       多码率（自适应）：auto 按源画面自动选 2 至 5 档，或写画面短边
                      长度，例如 720,480,360；需要 --strict 和播放列表
  --random            随机文件名（每片随机 8 位）
  --ffmpeg 路径       ffmpeg 程序，找不到时不切片；默认先在 PATH 中查找，再找本程序所在的目录
  --jobs N            同时切片的文件数，默认 1；0 为处理器核数。同时切片时，
                      每个文件的日志在它结束时整段输出
  --json              每行输出一个 JSON 事件，而不是日志
  --check 播放列表... 按苹果的 HLS 规范检查已有的播放列表，不切片；
                      退出码 0 符合，1 有不符之处，2 无法读取
  -h, --help          显示本帮助
  -V, --version       显示版本

退出码：0 全部成功；1 有文件失败；2 未开始（设置有误、找不到 ffmpeg）；
130/143 被 SIGINT/SIGTERM（Ctrl+C）停止，当前 ffmpeg 及其子进程随之结束。

Usage: quillmar-cli [options] INPUT...
Cuts videos into segments of a fixed duration with ffmpeg, optionally with
an HLS playlist (m3u8). An input is a video file or a folder (only the videos
directly in it); each file's segments go into out_slices beside it.

  --seconds N         segment duration in seconds (default 10)
  --ext EXT           segment extension (default ts)
  --prefix PREFIX     name prefix; empty: each file's own name
  --playlist NAME     make a playlist (the default) named NAME (default playlist.m3u8)
  --no-playlist       make no playlist
  --strict            exact segments: key frames aligned, re-encoded
  --ladder RUNGS      an adaptive ladder: "auto" (2 to 5 rungs that fit the
                      source) or shorter sides such as 720,480,360; needs
                      --strict and a playlist
  --random            random segment names (8 letters or digits)
  --ffmpeg PATH       the ffmpeg program, nothing sliced when it is not there;
                      default: on PATH, then beside this program
  --jobs N            files sliced at once (default 1; 0: one per core); each
                      file's log is written as one block when it ends
  --json              one JSON event per line instead of the log
  --check PLAYLIST... check existing playlists against Apple's HLS rules,
                      slicing nothing; exit 0 clean, 1 findings, 2 unreadable
  -h, --help          show this help
  -V, --version       show the version

Exit status: 0 every file sliced; 1 some failed; 2 refused before starting
(bad settings, no ffmpeg); 130/143 stopped by SIGINT/SIGTERM (Ctrl+C), which
end the running ffmpeg and everything it started.
)";
}

std::string version() { return "quillmar-cli " QUILLMAR_VERSION "\n"; }

std::string named_ffmpeg_missing(std::string_view path) { return "找不到指定的 ffmpeg：" + valid_utf8(path); }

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
  return "文件有 " + std::to_string(size >> 20) + " MiB，比任何播放列表都大（上限 " + std::to_string(limit >> 20) +
         " MiB），不读取";
}
std::string playlist_unreadable() { return "读取失败"; }
std::string playlist_not_text() { return "不是文本文件（含有 NUL 字节或不是 UTF-8），不像播放列表"; }
std::string media_missing(std::size_t missing, std::size_t listed, std::string_view first) {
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

std::string bad_jobs(std::string_view value) {
  return "quillmar-cli：--jobs 需要 0 到 9999 的整数，而不是“" + valid_utf8(value) +
         "”。\nquillmar-cli: --jobs needs a whole number from 0 to 9999, not \"" + valid_utf8(value) + "\".";
}

}  // namespace quillmar::cli::texts
