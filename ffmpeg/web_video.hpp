#pragma once

#include <string>
#include <vector>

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

}  // namespace quillmar
