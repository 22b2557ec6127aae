#pragma once

#include <string>
#include <vector>

#include "ffmpeg/output_facts.hpp"
#include "ffmpeg/probe.hpp"

namespace quillmar {

// What strict slicing does to a source's picture so that every browser and
// phone plays it: H.264 at High profile or lower takes only 8-bit 4:2:0,
// even-sized, progressive, SDR. Each conversion is added only when the
// source needs it; an ordinary 8-bit 4:2:0 progressive SDR source needs none.
struct WebVideo {
  std::string filters;                   // for -vf; empty when nothing is needed
  std::vector<std::string> conversions;  // for the log, one phrase each
};

WebVideo web_video(const VideoFacts& facts);

// Copy mode puts the source's codecs into the segments as they are. The
// log's one warning for the sliced streams that web players cannot play
// (video other than 8-bit 4:2:0 H.264, audio other than AAC or MP3; in
// fMP4, MP3 too), or empty. `fmp4`: the segments are fragmented MP4, where
// Apple's players take HEVC.
std::string copy_playback_warning(const std::vector<InputStream>& mapped, bool fmp4);
// That warning in a few words: "网页无法播放 HEVC".
std::string copy_playback_kind(const std::vector<InputStream>& mapped, bool fmp4);

}  // namespace quillmar
