#pragma once

#include <cstddef>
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
// --ffmpeg named a program that is not there.
std::string named_ffmpeg_missing(std::string_view path);
// --check's lines.
std::string nothing_to_check();
std::string unreadable_playlist(std::string_view playlist, std::string_view error);
std::string playlist_keeps_the_rules(std::string_view playlist);
std::string playlist_finding(std::string_view playlist, std::string_view finding);

}  // namespace quillmar::cli::texts
