#include "cli/check.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/os/console.hpp"
#include "base/path_text.hpp"
#include "base/result.hpp"
#include "base/utf8.hpp"
#include "batch/playlist_rules.hpp"
#include "batch/playlist_uri.hpp"
#include "cli/json_line.hpp"
#include "cli/texts.hpp"

namespace quillmar::cli {

namespace fs = std::filesystem;

namespace {

// A playlist is a text file of a few megabytes at most; anything else is
// refused before it is opened: a FIFO or a device could block or never end.
Result<std::string> read_playlist(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return Error{texts::no_such_playlist()};
  if (fs::is_directory(status)) return Error{texts::playlist_is_folder()};
  if (!fs::is_regular_file(status)) return Error{texts::playlist_not_a_file()};
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return Error{ec.message()};
  if (size > PLAYLIST_SIZE_LIMIT) return Error{texts::playlist_too_large(size, PLAYLIST_SIZE_LIMIT)};
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (!in) return Error{texts::playlist_unreadable()};
  if (text.find('\0') != std::string::npos || !is_valid_utf8(text)) return Error{texts::playlist_not_text()};
  return text;
}

// A URI that names a file beside the playlist, not one on a server.
bool is_local(std::string_view uri) {
  return uri.find("://") == std::string_view::npos && !uri.starts_with("data:") && !uri.starts_with("/");
}

fs::path local_path(const fs::path& folder, std::string_view uri) {
  return folder / path_from_bytes(decode_entry(uri.substr(0, uri.find('?'))));
}

// The rules, then what the playlist points at: media files that are not
// there, and each variant of a playlist given by name checked as a media
// playlist, never followed further (a variant may name its own playlist).
std::vector<std::string> findings_of(const fs::path& path, const std::string& text, const std::atomic<int>& stop,
                                     bool given = true) {
  std::vector<std::string> findings = check_playlist_rules(text);
  const fs::path folder = path.parent_path();
  const PlaylistReferences references = playlist_references(text);
  std::size_t missing = 0, local = 0;
  std::string first_missing;
  std::error_code ec;
  for (const std::string& uri : references.media) {
    if (!is_local(uri)) continue;
    ++local;
    if (fs::exists(local_path(folder, uri), ec)) continue;
    if (missing++ == 0) first_missing = uri;
  }
  if (missing > 0) findings.push_back(texts::media_missing(missing, local, valid_utf8(first_missing)));
  for (const std::string& uri : references.playlists) {
    if (!given || stop || !is_local(uri)) continue;
    const std::string shown = valid_utf8(uri);
    const fs::path variant = local_path(folder, uri);
    const auto content = read_playlist(variant);
    if (!content) {
      findings.push_back(texts::variant_unreadable(shown, content.error()));
      continue;
    }
    for (const std::string& finding : findings_of(variant, content.value(), stop, false))
      findings.push_back(texts::variant_finding(shown, finding));
  }
  return findings;
}

}  // namespace

int check_playlists(const std::vector<std::string>& playlists, bool json, const std::atomic<int>& stop) {
  if (playlists.empty()) {
    console::write_error(texts::nothing_to_check() + "\n");
    return 2;
  }
  int status = 0;
  for (const std::string& given : playlists) {
    if (stop) return stop;
    const std::string shown = valid_utf8(given);
    const fs::path path = path_from_bytes(given);
    const auto content = read_playlist(path);
    if (!content) {
      status = 2;
      if (json)
        console::write_out(JsonLine("check").text("playlist", shown).text("error", content.error()).line());
      else
        console::write_out(texts::unreadable_playlist(shown, content.error()) + "\n");
      continue;
    }
    const std::vector<std::string> findings = findings_of(path, content.value(), stop);
    if (stop) return stop;
    if (!findings.empty() && status == 0) status = 1;
    if (json) {
      console::write_out(JsonLine("check").text("playlist", shown).texts("findings", findings).line());
      continue;
    }
    if (findings.empty()) console::write_out(texts::playlist_keeps_the_rules(shown) + "\n");
    for (const std::string& finding : findings) console::write_out(texts::playlist_finding(shown, finding) + "\n");
  }
  return status;
}

}  // namespace quillmar::cli
