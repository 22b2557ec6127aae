// The playlist parser reads any bytes, and what it renders reads back to the
// same entries, renamed where asked.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/job_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The names include a leading "#", line breaks, a percent sequence and a leading space. The
  // rename's target is listed too, since the same listing serves the second parse.
  std::vector<quillmar::native::FolderEntry> listing;
  for (const char* name :
       {"a_00000.ts", "#a_00001.ts", "new\nline.ts", "new", "a%41.ts", "c\rd.ts", " x.ts", "RENAMED1.ts"})
    listing.push_back({name, true, 1});
  const quillmar::FolderFiles files = quillmar::FolderFiles::of(listing);
  const quillmar::Playlist first = quillmar::parse_playlist(input, files);
  const std::string rendered = first.render({{"a_00000.ts", "RENAMED1.ts"}}, "\n", files);
  const quillmar::Playlist second = quillmar::parse_playlist(rendered, files);

  std::size_t entries = 0;
  for (const quillmar::PlaylistLine& line : first.lines) entries += line.kind == quillmar::PlaylistLine::Kind::entry;
  // This must come before the comparison below: with equal counts, each entry of the second parse
  // has a partner, so the inner search cannot run past the end of first.lines.
  if (second.entry_count() != entries) std::abort();
  std::size_t i = 0;
  for (const quillmar::PlaylistLine& line : second.lines) {
    if (line.kind != quillmar::PlaylistLine::Kind::entry) continue;
    while (first.lines[i].kind != quillmar::PlaylistLine::Kind::entry) ++i;
    // Stepping past the matched entry makes the next search start after it, which pairs entries in
    // order.
    const std::string& was = first.lines[i++].text;
    if (line.text != (was == "a_00000.ts" ? "RENAMED1.ts" : was)) std::abort();
  }
  return 0;
}
