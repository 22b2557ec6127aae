#include "cli/check.hpp"

#include "base/os/console.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "batch/playlist_rules.hpp"
#include "batch/text_file.hpp"
#include "cli/json_line.hpp"
#include "cli/texts.hpp"

namespace quillmar::cli {

int check_playlists(const std::vector<std::string>& playlists, bool json) {
  if (playlists.empty()) {
    console::write_error(texts::nothing_to_check() + "\n");
    return 2;
  }
  int status = 0;
  for (const std::string& given : playlists) {
    const std::string shown = valid_utf8(given);
    const auto content = read_file_contents(path_from_bytes(given));
    if (!content) {
      status = 2;
      if (json)
        console::write_out(JsonLine("check").text("playlist", shown).text("error", content.error()).line());
      else
        console::write_out(texts::unreadable_playlist(shown, content.error()) + "\n");
      continue;
    }
    const std::vector<std::string> findings = check_playlist_rules(content.value());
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
