#include "base/command_line.hpp"

#include <string_view>
#include <vector>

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

std::string guard_cmd_variables(const std::string& line) {
  // cmd looks every variable up between one percent sign and the next; a
  // name with a blank or a quote is never set, so only the rest need a guard.
  std::vector<std::size_t> marked;
  std::size_t open = line.find('%');
  while (open != std::string::npos) {
    const std::size_t close = line.find('%', open + 1);
    if (close == std::string::npos) break;
    const std::string_view name = std::string_view(line).substr(open + 1, close - open - 1);
    if (!name.empty() && name.find_first_of(" \t\"") == std::string_view::npos) {
      // A letter or digit after no backslash, so that quotes put around it
      // pair up the same way for the C runtime.
      for (std::size_t k = open + 1; k < close; ++k) {
        const char c = line[k];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain && line[k - 1] != '\\') {
          marked.push_back(k);
          break;
        }
      }
    }
    open = close;
  }
  if (marked.empty()) return line;
  std::string out;
  bool quoted = false;  // cmd's view: every double quote turns quoting on or off
  std::size_t next = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (next < marked.size() && marked[next] == k) {
      ++next;
      out += quoted ? std::string{'"', line[k], '"'} : std::string{'^', line[k]};
      continue;
    }
    if (line[k] == '"') quoted = !quoted;
    out += line[k];
  }
  return out;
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
