#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// What the fake child's "mimic" and "meet" steps do, the same on every
// platform.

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

// meet:N: leaves a file named "met-ID" beside the working folder, then waits
// until N such files are there: N children running at once all meet; one at
// a time, the first gives up after 20 s. False when it gave up.
inline bool meet(long count, const std::string& id) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::current_path().parent_path();
  std::ofstream(beside / ("met-" + id)).put('x');
  for (int tries = 0; tries < 2000; ++tries) {
    long met = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(beside, ec))
      met += entry.path().filename().string().rfind("met-", 0) == 0;
    if (met >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
