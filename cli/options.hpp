#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "batch/settings_check.hpp"

namespace quillmar::cli {

// What the command line asks for. The settings start from the window's
// initial values; inputs are path bytes, each a file or a folder (with
// --check, a playlist).
struct Options {
  enum class Action { run, check, help, version };
  Action action = Action::run;
  std::vector<std::string> inputs;
  SettingsFields fields;  // without inputs: the folders are scanned later
  bool json = false;
  // Files sliced at once (--jobs; 0 there: one per core).
  std::size_t jobs = 1;
};

// Reads the arguments after the program's name: `--name VALUE` or
// `--name=VALUE`, switches alone, `--` before inputs that begin with "-".
// An error is the line to print, in Chinese and English.
Result<Options> parse_options(const std::vector<std::string>& args);

}  // namespace quillmar::cli
