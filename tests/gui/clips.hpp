/*
 * Has ffmpeg synthesise small test videos through the shell, in a temporary folder the struct
 * owns. The two clip methods only choose source and codec arguments, and make() runs the command.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/command_line.hpp"
#include "support/temp_dir.hpp"

// Small test videos made with ffmpeg's lavfi sources, once per test program.
struct Clips {
  // Must stay declared before root, whose initialiser reads it.
  TempDir dir;
  std::filesystem::path root{dir.path()};

  // Both argument strings reach the shell unquoted, so callers quote any path in them. A non-zero
  // exit gives an empty path.
  std::filesystem::path make(const std::string& name, const std::string& source_args, const std::string& codec_args) {
    std::filesystem::path out = root / name;
    const std::string command = quillmar::format_command({FFMPEG_PROGRAM, "-v", "error", "-y"}) + " " + source_args +
                                " " + codec_args + " " + quillmar::quote_argument(out.string());
    if (std::system(command.c_str()) != 0) return {};
    return out;
  }

  // 12 s of 320×240 at 25 fps with a sine tone.
  std::filesystem::path with_audio(const std::string& name, int seconds = 12) {
    const std::string t = std::to_string(seconds);
    // A key frame at least every 25 frames, one second, lets copied streams be cut on whole
    // seconds.
    return make(
        name,
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=" + t + " -f lavfi -i sine=frequency=440:duration=" + t,
        "-c:v libx264 -preset ultrafast -g 25 -c:a aac -shortest");
  }

  std::filesystem::path without_audio(const std::string& name, int seconds = 12) {
    return make(name, "-f lavfi -i testsrc2=size=320x240:rate=25:duration=" + std::to_string(seconds),
                "-c:v libx264 -preset ultrafast -g 25");
  }
};
