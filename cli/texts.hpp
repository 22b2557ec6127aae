#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Every text the command line shows of its own; the batch's lines are the
// window's (batch/texts).
namespace quillmar::cli::texts {

std::string help();     // in Chinese, then in English
std::string version();  // "quillmar-cli 0.1"
std::string unknown_option(std::string_view option);
std::string missing_value(std::string_view option);
std::string bad_jobs(std::string_view value);
// --check's lines.
std::string nothing_to_check();
std::string unreadable_playlist(std::string_view playlist, std::string_view error);
std::string playlist_keeps_the_rules(std::string_view playlist);
std::string playlist_finding(std::string_view playlist, std::string_view finding);
// Why a playlist is not read.
std::string no_such_playlist();
std::string playlist_is_folder();
std::string playlist_not_a_file();  // a FIFO, a device, a socket
std::string playlist_too_large(std::uintmax_t size, std::uintmax_t limit);
std::string playlist_unreadable();
std::string playlist_not_text();
// "有 3 个切片文件不存在（共 5 个，第一个是 a_00002.ts）", "全部 5 个切片文件都不存在…"
std::string media_missing(std::size_t missing, std::size_t listed, std::string_view first);
std::string variant_unreadable(std::string_view variant, std::string_view error);
std::string variant_finding(std::string_view variant, std::string_view finding);

}  // namespace quillmar::cli::texts
