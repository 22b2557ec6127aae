#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// The rules of RFC 8216 and Apple's HLS authoring guide that a playlist's
// text shows by itself, each finding one line in Chinese. Empty when the
// playlist keeps them all.
//
// Every playlist: #EXTM3U first, with no byte-order mark before it; lines
// ending in LF or CR LF, never a lone CR.
//
// A media playlist: an integer #EXT-X-TARGETDURATION above 0, given once,
// that no #EXTINF, rounded to the nearest second, exceeds; an #EXTINF before
// every segment; #EXT-X-MEDIA-SEQUENCE before the first segment;
// #EXT-X-VERSION at least 3 for decimal durations, 4 for #EXT-X-BYTERANGE
// and 6 for #EXT-X-MAP; #EXT-X-MAP where the segments are fragmented MP4; at
// least one segment. Video on demand (#EXT-X-PLAYLIST-TYPE:VOD) ends with
// #EXT-X-ENDLIST, and a playlist that ends so says it is VOD; an EVENT or
// live playlist need not end.
//
// A multivariant playlist (one with #EXT-X-STREAM-INF): more than one
// variant, each with BANDWIDTH, AVERAGE-BANDWIDTH and CODECS, and, unless
// its codecs are all sound, RESOLUTION and FRAME-RATE, and each followed by
// its URI; I-frame variants with URI and BANDWIDTH; none of the media
// playlist's tags.
std::vector<std::string> check_playlist_rules(std::string_view text);

// What a playlist points at, in order: its segments and init segments, or a
// multivariant playlist's variant and I-frame playlists.
struct PlaylistReferences {
  bool multivariant = false;
  std::vector<std::string> media;      // segments and #EXT-X-MAP's URIs
  std::vector<std::string> playlists;  // variants and I-frame playlists
};
PlaylistReferences playlist_references(std::string_view text);

}  // namespace quillmar
