#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planning/slice_task.hpp"

namespace quillmar {

// The renditions asked for beside the source's own: none, the rungs of
// LADDER_TABLE that fit the source, or rungs by the length of the
// picture's shorter side ("720,480,360").
struct LadderRequest {
  enum class Kind { none, automatic, sides };
  Kind kind = Kind::none;
  std::vector<int> sides;  // Kind::sides: even, distinct, longest first

  bool wanted() const { return kind != Kind::none; }
  bool operator==(const LadderRequest&) const = default;
};

inline constexpr std::size_t MAX_RUNGS = 8;
inline constexpr int MIN_RUNG_SIDE = 16;
inline constexpr int MAX_RUNG_SIDE = 4320;

// "auto", or sides between MIN_RUNG_SIDE and MAX_RUNG_SIDE separated by
// commas, at most MAX_RUNGS (odd ones taken down to even); none for
// anything else.
std::optional<LadderRequest> parse_ladder(std::string_view text);

// One rendition: its picture, its video bit rate and its frame rate.
struct Rung {
  std::string name;  // the shorter side and "p": "720p"
  int width = 0;
  int height = 0;
  int video_kbps = 0;
  double fps = 0;  // 0 where the source's rate is unknown

  bool operator==(const Rung&) const = default;
};

// A rung of the table by its shorter side, with the bit rate Apple's
// authoring guide gives an H.264 rendition of that size.
struct TableRung {
  int side = 0;
  int video_kbps = 0;
};
inline constexpr TableRung LADDER_TABLE[] = {{1080, 6000}, {720, 3000}, {540, 2000},
                                             {432, 1100},  {360, 365},  {234, 145}};
// A ladder has at least MIN_RUNGS renditions: a player chooses among them.
inline constexpr std::size_t MIN_RUNGS = 2;
// Renditions "auto" makes at most: each costs an encoder.
inline constexpr std::size_t AUTO_RUNGS = 5;
// Rungs below HIGH_SIDE play at most LOW_RATE_LIMIT frames a second.
inline constexpr int HIGH_SIDE = 720;
inline constexpr double LOW_RATE_LIMIT = 30;

// The rungs for a source whose picture, as shown, is `width` × `height`
// at `fps` frames a second, longest first: never larger than the source,
// every size even and in the source's shape. Rungs larger than the source
// are left out.
std::vector<Rung> ladder_rungs(const LadderRequest& request, int width, int height, double fps);

// The bit rate for a shorter side of any length: along the table by the
// picture's area, past its ends in proportion to it.
int rung_kbps(int side);

// The frame rate of a rung: the source's from HIGH_SIDE up, below it at most
// LOW_RATE_LIMIT, by halving where that keeps every other frame.
double rung_fps(int side, double fps);

// A rung's own files beside the task's, as a task of their own: segments
// "{prefix}_{rung}_00000.ts", playlist "{stem}_{rung}.m3u8".
SliceTask rung_task(const SliceTask& task, const Rung& rung);

// The playlist beside a rung's listing its key frames alone.
std::string iframe_playlist_name(const SliceTask& rung);

// Whether `name` is a playlist a ladder under `playlist_name` writes: a
// rung's, or a rung's key frames'.
bool is_rung_playlist(std::string_view name, std::string_view playlist_name);

}  // namespace quillmar
