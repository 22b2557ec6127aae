#pragma once

#include <string>

// What the fake child's "mimic" step writes, the same on every platform.

// A segment's bytes: not empty, as a real one never is.
inline constexpr const char* SEGMENT_CONTENT = "segment";

// The first segment name of a pattern: the counter becomes 00000, and the
// segment muxer's "%%" a single "%".
inline std::string first_segment(std::string pattern, bool doubled_percent) {
  if (doubled_percent)
    for (std::size_t at = 0; (at = pattern.find("%%", at)) != std::string::npos; ++at) pattern.erase(at, 1);
  const std::size_t counter = pattern.rfind("%05d");
  if (counter != std::string::npos) pattern.replace(counter, 4, "00000");
  return pattern;
}

// An HLS playlist naming one segment, as ffmpeg writes it.
inline std::string playlist_of(const std::string& segment_name) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n"
         "#EXTINF:1.000000,\n" +
         segment_name + "\n#EXT-X-ENDLIST\n";
}
