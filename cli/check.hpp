#pragma once

#include <string>
#include <vector>

namespace quillmar::cli {

// `--check`: Apple's rules on each playlist (path bytes), one line per
// finding, or one JSON event per playlist. The exit status: 0 when every
// playlist keeps them, 1 when one does not, 2 when one cannot be read.
int check_playlists(const std::vector<std::string>& playlists, bool json);

}  // namespace quillmar::cli
