#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// Test-only readers of displayed command lines, after the documented rules.

// Reads a command line back the way the Microsoft C runtime splits it.
inline std::vector<std::string> parse_windows(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < n && line[i] == '\\') ++backslashes, ++i;
      if (i < n && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

// Reads POSIX shell quoting as format_command writes it: single-quoted runs,
// double-quoted runs and bare characters, arguments split at spaces.
inline std::vector<std::string> parse_posix(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string arg;
    while (i < line.size() && line[i] != ' ') {
      if (line[i] == '\'') {
        const std::size_t end = line.find('\'', i + 1);
        if (end == std::string::npos) std::abort();
        arg += line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else if (line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        if (end == std::string::npos) std::abort();
        arg += line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}
