#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// The rules of Apple's HLS authoring guide that a video-on-demand
// playlist's text shows by itself, each finding one line in Chinese:
// #EXTM3U first; an integer #EXT-X-TARGETDURATION that no #EXTINF, rounded
// to the nearest second, exceeds; #EXT-X-VERSION at least 3 for decimal
// durations and 6 for #EXT-X-MAP; #EXT-X-MAP where the segments are
// fragmented MP4; #EXT-X-PLAYLIST-TYPE:VOD; #EXT-X-ENDLIST; at least one
// segment. Empty when the playlist keeps them all.
std::vector<std::string> check_playlist_rules(std::string_view text);

}  // namespace quillmar
