#include "cli/options.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/texts.hpp"

namespace quillmar::cli {

namespace {

// The options that take a value, and where it goes.
std::string* value_field(std::string_view name, SettingsFields& fields) {
  if (name == "--seconds") return &fields.seconds;
  if (name == "--ext") return &fields.ext;
  if (name == "--prefix") return &fields.prefix;
  if (name == "--playlist") return &fields.playlist_name;
  if (name == "--ffmpeg") return &fields.ffmpeg;
  if (name == "--ladder") return &fields.ladder;
  return nullptr;
}

// --jobs: a count in ASCII digits; 0 is one per core.
std::optional<std::size_t> read_jobs(std::string_view value) {
  if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::size_t jobs = 0;
  for (const char digit : value) jobs = jobs * 10 + static_cast<std::size_t>(digit - '0');
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  return jobs;
}

}  // namespace

Result<Options> parse_options(const std::vector<std::string>& args) {
  Options options;
  SettingsFields& fields = options.fields;

  bool only_inputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_inputs || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_inputs = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    if (std::string* field = value_field(name, fields)) {
      if (equals != std::string::npos) {
        *field = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        *field = args[++i];
      } else {
        return Error{texts::missing_value(name)};
      }
      // A playlist named is a playlist wanted, whatever came before.
      if (name == "--playlist") fields.make_m3u8 = true;
      continue;
    }
    if (name == "--jobs") {
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Error{texts::missing_value(name)};
      }
      const auto jobs = read_jobs(value);
      if (!jobs) return Error{texts::bad_jobs(value)};
      options.jobs = *jobs;
      continue;
    }
    if (equals != std::string::npos) return Error{texts::unknown_option(arg)};
    if (arg == "--no-playlist") {
      fields.make_m3u8 = false;
    } else if (arg == "--strict") {
      fields.strict = true;
    } else if (arg == "--random") {
      fields.random_mode = true;
    } else if (arg == "--check") {
      if (options.action == Options::Action::run) options.action = Options::Action::check;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--help" || arg == "-h") {
      options.action = Options::Action::help;
    } else if (arg == "--version" || arg == "-V") {
      options.action = Options::Action::version;
    } else {
      return Error{texts::unknown_option(arg)};
    }
  }
  return options;
}

}  // namespace quillmar::cli
