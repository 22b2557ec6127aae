#include "base/command_line.hpp"

#include <string_view>

namespace quillmar {

namespace {

bool is_shell_safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("@%+=:,./-_").find(c) != std::string_view::npos;
}

std::string quote_posix(const std::string& arg) {
  if (arg.empty()) return "''";
  bool safe = true;
  for (const char c : arg) safe = safe && is_shell_safe(c);
  if (safe) return arg;
  std::string out = "'";
  for (const char c : arg) {
    if (c == '\'')
      out += "'\"'\"'";
    else
      out += c;
  }
  return out + "'";
}

std::string quote_windows(const std::string& arg) {
  const bool needs_quotes = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
  std::string out;
  if (needs_quotes) out += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  if (needs_quotes) {
    out.append(backslashes * 2, '\\');
    out += '"';
  } else {
    out.append(backslashes, '\\');
  }
  return out;
}

}  // namespace

std::string quote_argument(const std::string& arg, Platform platform) {
  return platform == Platform::windows ? quote_windows(arg) : quote_posix(arg);
}

std::string format_command(const std::vector<std::string>& args, Platform platform) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += quote_argument(args[i], platform);
  }
  return line;
}

}  // namespace quillmar
