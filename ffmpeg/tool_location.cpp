/*
 * Finds the ffmpeg and ffprobe executables. For ffmpeg, a program named by the user comes first,
 * then the platform's search of PATH, then the folder of the running program; ffprobe is looked
 * for on PATH and then beside the resolved ffmpeg. The searches read PATH, PATHEXT and the
 * platform from a ToolEnvironment value instead of asking the system, so Windows rules can be
 * followed on another host. Paths are put together as bytes for the same reason. A finder that
 * finds nothing returns an empty path, not an error.
 */
#include "ffmpeg/tool_location.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/os/home_folder.hpp"
#include "base/os/native.hpp"
#include "base/os/program_folder.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// An existence test that the system refuses counts as "not there".
bool exists_quietly(const fs::path& p) {
  // The error_code overload reports a refusal through ec, where the plain one would throw.
  std::error_code ec;
  return fs::exists(p, ec) && !ec;
}

// Windows rules have no execute permission, wherever they are tried.
bool is_executable_file(const fs::path& p, Platform platform) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec) || ec) return false;
  return platform == Platform::windows || native::may_execute(p);
}

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty part.
// search_posix depends on this, since an empty PATH entry there means the current folder; the
// other callers skip the empty parts themselves.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(separator, begin);
    parts.emplace_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) return parts;
    begin = end + 1;
  }
}

// Works on bytes because fs::path's own "/" would use the host's separator, not the given
// platform's. An empty folder yields the bare name, which resolves against the current folder. On
// Windows "C:" gets no separator, as "C:x" is relative to the drive's current folder and "C:\x" is
// not.
fs::path join(const std::string& folder, std::string_view name, Platform platform) {
  if (folder.empty()) return path_from_bytes(name);
  const char separator = platform == Platform::windows ? '\\' : '/';
  std::string joined = folder;
  if (joined.back() != '/' && !(platform == Platform::windows && (joined.back() == '\\' || joined.back() == ':')))
    joined += separator;
  return path_from_bytes(joined + std::string(name));
}

fs::path search_posix(std::string_view name, const ToolEnvironment& env) {
  // A name with a slash is a path already, so PATH is not consulted.
  if (name.find('/') != std::string_view::npos)
    return is_executable_file(path_from_bytes(name), env.platform) ? path_from_bytes(name) : fs::path();
  // Only an unset PATH gets the default folders. One that is set but empty splits into a single
  // empty folder, and so searches the current one.
  const std::string path_variable = env.has_path_variable ? env.path_variable : "/bin:/usr/bin";
  for (const std::string& folder : split(path_variable, ':')) {
    fs::path candidate = join(folder, name, env.platform);
    if (is_executable_file(candidate, env.platform)) return candidate;
  }
  return {};
}

// As cmd.exe and shutil.which do it: the current folder first, then PATH,
// each name tried with every PATHEXT extension unless it already has one.
// Only programs count: CreateProcessW runs a .bat or .cmd through cmd.exe,
// which reads "&" and "%" in the arguments its own way.
fs::path search_windows(std::string_view name, const ToolEnvironment& env) {
  const std::string pathext = env.pathext.empty() ? ".COM;.EXE" : env.pathext;
  std::vector<std::string> extensions;
  for (const std::string& e : split(pathext, ';'))
    if (to_lower(e) == ".exe" || to_lower(e) == ".com") extensions.push_back(e);

  const std::string lower_name = to_lower(name);
  bool has_extension = false;
  for (const std::string& e : extensions) {
    const std::string le = to_lower(e);
    has_extension = has_extension || (lower_name.size() >= le.size() &&
                                      lower_name.compare(lower_name.size() - le.size(), le.size(), le) == 0);
  }
  // A name that already ends in an extension is tried first as it stands, and the extended forms
  // still follow. With the default PATHEXT, "ffmpeg.exe" gives ffmpeg.exe, ffmpeg.exe.COM and
  // ffmpeg.exe.EXE, while "ffmpeg" gives ffmpeg.COM and ffmpeg.EXE.
  std::vector<std::string> names;
  if (has_extension) names.emplace_back(name);
  for (const std::string& e : extensions) names.push_back(std::string(name) + e);

  std::vector<std::string> folders{"."};
  // With a separator in the name, the one empty folder makes join return the name unchanged, so
  // neither "." nor PATH plays a part.
  if (name.find_first_of("/\\") != std::string_view::npos)
    folders = {""};
  else
    for (const std::string& f : split(env.path_variable, ';'))
      if (!f.empty()) folders.push_back(f);

  // Folders form the outer loop, so an earlier folder wins whatever the extension.
  for (const std::string& folder : folders)
    for (const std::string& candidate_name : names) {
      fs::path candidate = join(folder, candidate_name, env.platform);
      if (is_executable_file(candidate, env.platform)) return candidate;
    }
  return {};
}

}  // namespace

ToolEnvironment ToolEnvironment::current() {
  ToolEnvironment env;
  const auto path = native::environment_variable("PATH");
  env.has_path_variable = path.has_value();
  env.path_variable = path.value_or("");
  env.pathext = native::environment_variable("PATHEXT").value_or("");
  env.program_folder = current_program_folder();
  return env;
}

fs::path search_program(std::string_view name, const ToolEnvironment& env) {
  return env.platform == Platform::windows ? search_windows(name, env) : search_posix(name, env);
}

// Rebuilds the path from its non-empty parts. On POSIX "//a//./b/" becomes "/a/b"; on Windows
// "C:/x/../y" becomes "C:\x\..\y". ".." stays because removing it could change the target when a
// component is a link.
fs::path path_string_form(const fs::path& p, Platform platform) {
  std::string bytes = path_bytes(p);
  // A literal path is handed to the file system exactly as written.
  if (platform == Platform::windows && bytes.starts_with("\\\\?\\")) return p;
  if (platform == Platform::windows)
    for (char& c : bytes)
      if (c == '/') c = '\\';
  const char separator = platform == Platform::windows ? '\\' : '/';

  std::string out;
  std::size_t i = 0;
  bool first = true;
  if (platform == Platform::windows && bytes.starts_with("\\\\")) {
    // \\server\share or \\.\device: the server name is taken as it is.
    i = std::min(bytes.find_first_not_of(separator), bytes.size());
    const std::size_t end = std::min(bytes.find(separator, i), bytes.size());
    out = "\\\\" + bytes.substr(i, end - i);
    // After a server name the next part needs a separator; without one the leading backslashes
    // already serve.
    first = i == end;
    i = end;
  } else {
    if (platform == Platform::windows && bytes.size() >= 2 && bytes[1] == ':') {
      out = bytes.substr(0, 2);
      i = 2;
    }
    // The root separator is added only if the path had one, so the drive-relative "C:x" does not
    // turn into "C:\x".
    if (i < bytes.size() && bytes[i] == separator) out += separator;
  }
  for (const std::string& part : split(i < bytes.size() ? std::string_view(bytes).substr(i) : "", separator)) {
    if (part.empty() || part == ".") continue;
    if (!first) out += separator;
    out += part;
    first = false;
  }
  // Inputs such as "" and "./" leave no parts and mean the current folder.
  return out.empty() ? fs::path(".") : path_from_bytes(out);
}

std::optional<fs::path> named_program(std::string_view custom, Platform platform) {
  if (custom.empty()) return std::nullopt;
  // The string form is what gets tested and returned: "ffmpeg/" names the
  // file ffmpeg.
  const auto expanded = expand_home(path_from_bytes(custom));
  if (!expanded) return std::nullopt;
  fs::path form = path_string_form(*expanded, platform);
  if (!exists_quietly(form)) return std::nullopt;
  return form;
}

// A custom name that does not exist is no error here: the search simply goes on to PATH.
fs::path find_ffmpeg(std::string_view custom, const ToolEnvironment& env) {
  if (auto named = named_program(custom, env.platform)) return *named;
  if (fs::path found = search_program("ffmpeg", env); !found.empty()) return found;
  if (!env.program_folder.empty()) {
    for (const char* name : {"ffmpeg", "ffmpeg.exe"}) {
      const fs::path candidate = env.program_folder / name;
      if (exists_quietly(candidate)) return path_string_form(candidate, env.platform);
    }
  }
  return {};
}

fs::path find_ffprobe(const fs::path& ffmpeg_path, const ToolEnvironment& env) {
  if (fs::path found = search_program("ffprobe", env); !found.empty()) return found;
  std::error_code ec;
  // Links are resolved first, because ffprobe lies beside the real ffmpeg and not necessarily
  // beside a link to it. An empty or vanished ffmpeg_path fails here and ends the search.
  const fs::path canonical = fs::canonical(ffmpeg_path, ec);
  if (ec) return {};
  const fs::path candidate = canonical.parent_path() / (env.platform == Platform::windows ? "ffprobe.exe" : "ffprobe");
  return exists_quietly(candidate) ? candidate : fs::path();
}

}  // namespace quillmar
