#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// ffmpeg writes segment names into its playlist as they are, so a name with
// "#", "%" or a line break breaks the playlist. Each entry after an #EXTINF
// tag is matched against the job's segment names (the longest that fits,
// since a name may hold a line break) and written as a URI reference. An
// entry that names none of them is the error, with its text.
Result<std::string> encode_playlist_entries(std::string_view playlist, const std::vector<std::string>& segments);

// ffmpeg can exit 0 having written nothing usable (a segment it could not
// open, a playlist naming files that are not there). A job's output counts
// only when at least one of its segments exists and, with a playlist, the
// playlist exists and every segment it names does; the playlist's entries are
// then rewritten as URI references. The error says what is missing.
Status check_outputs(const SliceTask& task, std::string_view ext, const std::filesystem::path& playlist_path);

}  // namespace quillmar
