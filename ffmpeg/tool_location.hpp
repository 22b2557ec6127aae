#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform.hpp"

namespace quillmar {

// What the tool search looks at; current() reads this process's environment.
struct ToolEnvironment {
  std::string path_variable;  // PATH
  bool has_path_variable = true;
  std::string pathext;                   // PATHEXT (Windows)
  std::filesystem::path program_folder;  // folder of the running program
  Platform platform = HOST_PLATFORM;

  static ToolEnvironment current();
};

// The platform's own search of PATH for a program name; empty when absent.
std::filesystem::path search_program(std::string_view name, const ToolEnvironment& env);

// Path in its string form: repeated separators, "." components and a trailing
// separator dropped, ".." kept; backslashes on Windows.
std::filesystem::path path_string_form(const std::filesystem::path& p, Platform platform = HOST_PLATFORM);

// The program a user named (after "~" expansion, in its string form), when
// it exists.
std::optional<std::filesystem::path> named_program(std::string_view custom, Platform platform = HOST_PLATFORM);

// The named program if it exists, else ffmpeg on PATH, else beside this
// program; empty when none is found.
std::filesystem::path find_ffmpeg(std::string_view custom = "",
                                  const ToolEnvironment& env = ToolEnvironment::current());
std::filesystem::path find_ffprobe(const std::filesystem::path& ffmpeg_path,
                                   const ToolEnvironment& env = ToolEnvironment::current());

}  // namespace quillmar
