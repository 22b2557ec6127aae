#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmar::cli {

// Larger than any playlist a day of video has: a file over it is not read.
inline constexpr std::uintmax_t PLAYLIST_SIZE_LIMIT = std::uintmax_t{64} << 20;

// `--check`: the HLS rules (playlist_rules) on each playlist (path bytes),
// the files beside it that it names and, for a multivariant playlist, each
// variant; one line per finding, or one JSON event per playlist. The exit
// status: 0 when every playlist keeps them, 1 when one does not, 2 when one
// cannot be read (a folder, a FIFO or device, a file over
// PLAYLIST_SIZE_LIMIT, bytes that are not UTF-8 text); `stop`'s status as
// soon as it is set.
int check_playlists(const std::vector<std::string>& playlists, bool json, const std::atomic<int>& stop);

}  // namespace quillmar::cli
