/*
 * Plans the renditions of a quality ladder and names their playlists. parse_ladder turns the
 * user's text into a request, ladder_rungs fits that request to the source's size and frame rate,
 * and rung_task derives the slicing task for one rung. A rung is known by its shorter side, so
 * portrait and landscape sources share the same table. is_rung_playlist recognises the names that
 * rung_task and iframe_playlist_name build, so these three must change together.
 */
#include "planning/ladder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.hpp"

namespace quillmar {

namespace {

int even_below(int size) { return size - size % 2; }

// Halving before rounding gives an even result: 853.33 becomes 426.67, then 427, then 854. The
// floor of 2 prevents a zero size.
int nearest_even(double size) { return std::max(2, 2 * static_cast<int>(std::lround(size / 2))); }

constexpr std::string_view PLAYLIST_SUFFIX = ".m3u8";
constexpr std::string_view IFRAMES_SUFFIX = "_iframes";

// The result is a view into name, which must outlive it. A name without the suffix, or consisting
// of nothing else, comes back unchanged.
std::string_view playlist_stem(std::string_view name) {
  if (name.size() > PLAYLIST_SUFFIX.size() &&
      to_lower(std::string(name.substr(name.size() - PLAYLIST_SUFFIX.size()))) == PLAYLIST_SUFFIX)
    name.remove_suffix(PLAYLIST_SUFFIX.size());
  return name;
}

}  // namespace

std::optional<LadderRequest> parse_ladder(std::string_view text) {
  if (text == "auto") return LadderRequest{LadderRequest::Kind::automatic, {}};
  LadderRequest request{LadderRequest::Kind::sides, {}};
  // The "<=" lets an empty item at the end be seen and refused, so "720," and an empty text are
  // both invalid.
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t comma = std::min(text.find(',', begin), text.size());
    const std::string_view item = text.substr(begin, comma - begin);
    int side = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), side);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || side < MIN_RUNG_SIDE ||
        side > MAX_RUNG_SIDE)
      return std::nullopt;
    // Rounding comes before the duplicate check, so "721,720" yields a single 720.
    side = even_below(side);
    if (std::find(request.sides.begin(), request.sides.end(), side) == request.sides.end())
      request.sides.push_back(side);
    begin = comma + 1;
  }
  // Counted after duplicates are gone, so repeats do not use up the limit.
  if (request.sides.size() > MAX_RUNGS) return std::nullopt;
  std::sort(request.sides.begin(), request.sides.end(), std::greater<>());
  return request;
}

// Bitrate follows the picture's area, not its side. Outside the table it scales from the nearest
// end row: twice the top side has four times the area and gets four times the bitrate.
int rung_kbps(int side) {
  const auto area = [](int s) { return static_cast<double>(s) * s; };
  const TableRung& top = LADDER_TABLE[0];
  const TableRung& bottom = LADDER_TABLE[std::size(LADDER_TABLE) - 1];
  double kbps = 0;
  if (side >= top.side) {
    kbps = top.video_kbps * area(side) / area(top.side);
  } else if (side <= bottom.side) {
    kbps = bottom.video_kbps * area(side) / area(bottom.side);
  } else {
    for (std::size_t i = 1; i < std::size(LADDER_TABLE); ++i) {
      const TableRung& upper = LADDER_TABLE[i - 1];
      const TableRung& lower = LADDER_TABLE[i];
      // Rows run from the largest side down, so the first lower row not above side closes the
      // right interval.
      if (side < lower.side) continue;
      // 0 at the lower row and 1 at the upper one.
      const double along = (area(side) - area(lower.side)) / (area(upper.side) - area(lower.side));
      kbps = lower.video_kbps + along * (upper.video_kbps - lower.video_kbps);
      break;
    }
  }
  return std::max(1, static_cast<int>(std::lround(kbps)));
}

double rung_fps(int side, double fps) {
  if (side >= HIGH_SIDE || fps <= LOW_RATE_LIMIT) return fps;
  // 50 and 60 (59.94) become 25 and 30 (29.97): every other frame.
  return fps / 2 <= LOW_RATE_LIMIT ? fps / 2 : LOW_RATE_LIMIT;
}

// Rungs larger than the source's shorter side are left out, so nothing is enlarged; the result may
// be empty.
std::vector<Rung> ladder_rungs(const LadderRequest& request, int width, int height, double fps) {
  if (!request.wanted() || width <= 0 || height <= 0) return {};
  const bool landscape = width >= height;
  const int shorter = std::min(width, height);
  const int longer = std::max(width, height);
  std::vector<int> sides;
  if (request.kind == LadderRequest::Kind::automatic) {
    for (const TableRung& row : LADDER_TABLE)
      if (row.side <= shorter && sides.size() < AUTO_RUNGS) sides.push_back(row.side);
  } else {
    for (const int side : request.sides)
      if (side <= shorter) sides.push_back(side);
  }
  std::vector<Rung> rungs;
  for (const int side : sides) {
    // A rung at the source's own size takes the source's longer side, rounded down to even, and so
    // avoids a ratio calculation. Others keep the proportions: for 1920x1080, side 1080 gives 1920
    // and side 480 gives 853.33, hence 854.
    const int across = side >= even_below(shorter) ? std::max(2, even_below(longer))
                                                   : nearest_even(static_cast<double>(side) * longer / shorter);
    Rung rung;
    rung.name = std::to_string(side) + "p";
    rung.width = landscape ? across : side;
    rung.height = landscape ? side : across;
    rung.video_kbps = rung_kbps(side);
    rung.fps = rung_fps(side, fps);
    rungs.push_back(std::move(rung));
  }
  return rungs;
}

// For a 720p rung, "movie.m3u8" becomes "movie_720p.m3u8". An empty playlist name stays empty.
SliceTask rung_task(const SliceTask& task, const Rung& rung) {
  SliceTask own = task;
  own.prefix = task.prefix + "_" + rung.name;
  if (!task.playlist_name.empty())
    own.playlist_name = std::string(playlist_stem(task.playlist_name)) + "_" + rung.name + std::string(PLAYLIST_SUFFIX);
  return own;
}

std::string iframe_playlist_name(const SliceTask& rung) {
  return std::string(playlist_stem(rung.playlist_name)) + std::string(IFRAMES_SUFFIX) + std::string(PLAYLIST_SUFFIX);
}

bool is_rung_playlist(std::string_view name, std::string_view playlist_name) {
  const std::string_view stem = playlist_stem(playlist_name);
  if (stem.size() == playlist_name.size() || name.size() <= stem.size() + 1 || !name.starts_with(stem) ||
      name[stem.size()] != '_')
    return false;
  // For playlist "movie.m3u8", the name "movie_720p_iframes.m3u8" is cut to "720p_iframes.m3u8",
  // "720p_iframes" and "720p"; three digits and a final "p" remain, so it matches.
  std::string_view rest = name.substr(stem.size() + 1);
  if (!rest.ends_with(PLAYLIST_SUFFIX)) return false;
  rest.remove_suffix(PLAYLIST_SUFFIX.size());
  if (rest.ends_with(IFRAMES_SUFFIX)) rest.remove_suffix(IFRAMES_SUFFIX.size());
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  return digits > 0 && rest.substr(digits) == "p";
}

}  // namespace quillmar
