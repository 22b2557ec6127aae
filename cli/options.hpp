#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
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
};

// One option: how it is written, what it sets, and what --help says of it
// in Chinese and in English. The parser and --help both walk the table, and
// a test holds the man page to it.
struct OptionDef {
  std::string_view name;         // "--seconds"
  std::string_view alias;        // "-h", or empty
  std::string_view argument_zh;  // shown after the name: "秒数"
  std::string_view argument_en;  // "N"
  // A value option is given its text and returns the line that refuses it,
  // or nothing; a switch is set alone.
  std::optional<std::string> (*set_value)(Options&, const std::string&) = nullptr;
  void (*set_switch)(Options&) = nullptr;
  // Its lines after the first are indented; "{}" stands for the default.
  std::string_view help_zh;
  std::string_view help_en;
  std::string (*default_text)() = nullptr;
};
std::span<const OptionDef> option_table();

// Reads the arguments after the program's name: `--name VALUE` or
// `--name=VALUE`, switches alone, `--` before inputs that begin with "-".
// An error is the line to print, in Chinese and English.
Result<Options> parse_options(const std::vector<std::string>& args);

}  // namespace quillmar::cli
