#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "planning/ladder.hpp"
#include "planning/slice_task.hpp"

namespace quillmar {

// Bit rates of a run of segments, in bits a second: the highest of any one
// segment and the average over them all, each segment's bytes over its
// playlist duration.
struct BitRates {
  std::uint64_t peak = 0;
  std::uint64_t average = 0;
};
struct SizedSegment {
  std::uint64_t bytes = 0;
  double seconds = 0;
};
BitRates bit_rates(const std::vector<SizedSegment>& segments);

// A rung as the multivariant playlist lists it, measured from its files.
struct RenditionFacts {
  Rung rung;
  std::string playlist;         // the media playlist's file name
  std::string iframe_playlist;  // the playlist of its key frames alone
  BitRates media;
  BitRates key_frames;
  std::string video_codec;  // "avc1.64001f"
};

// The multivariant playlist: each rung with its measured bit rates, its
// codecs (AAC-LC beside the picture `with_audio`), picture and frame rate,
// and its key frames' playlist.
std::string multivariant_playlist(const std::vector<RenditionFacts>& renditions, bool with_audio);

// A segment's key frame: its file, its duration and the bytes from the
// segment's start that hold it.
struct KeyFrameEntry {
  std::string uri;
  double seconds = 0;
  std::uint64_t bytes = 0;
};
// A playlist of key frames alone, each entry a byte range of its segment
// that decodes by itself (after `init_uri`, fMP4's init segment, if any).
std::string iframe_playlist(const std::vector<KeyFrameEntry>& entries, long long target_duration,
                            const std::string& init_uri);

// Reads the rung's media playlist as its job left it (named at random or
// not), measures its segments and writes its key frames' playlist beside it.
Result<RenditionFacts> measure_rendition(const SliceTask& rung_task, const Rung& rung, bool fmp4);

// Writes the multivariant playlist into place under a temporary name first.
Status write_multivariant(const std::filesystem::path& playlist_path, const std::vector<RenditionFacts>& renditions,
                          bool with_audio);

}  // namespace quillmar
