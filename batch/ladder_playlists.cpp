/*
 * Turns the files a rung's job left behind into the playlists that offer the rungs together.
 * measure_rendition works on one rung: it parses the media playlist, sizes each segment and the
 * key frame at its start, writes the key-frame playlist and returns the figures as RenditionFacts.
 * write_multivariant needs those facts for the rungs it lists, so it comes after the measuring.
 * Both pass their text through check_playlist_rules before writing, and both reach the final file
 * name by renaming a finished temporary file.
 */
#include "batch/ladder_playlists.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "base/duration.hpp"
#include "base/os/file_ops.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "batch/folder_files.hpp"
#include "batch/playlist.hpp"
#include "batch/playlist_rules.hpp"
#include "batch/playlist_uri.hpp"
#include "batch/text_file.hpp"
#include "batch/texts.hpp"
#include "ffmpeg/segment_times.hpp"
#include "planning/task_files.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// ffmpeg's AAC encoder writes AAC-LC.
constexpr const char* AAC_LC = "mp4a.40.2";
// Enough for the program tables and a key frame of most segments, or for
// a fragment's boxes; read on where it is not.
constexpr std::size_t FIRST_READ = std::size_t{1} << 16;

std::string bits(std::uint64_t value) { return std::to_string(value); }

// The start of a file, read on (four times as much each time) until `done`
// finds what it needs in it or the file ends.
std::optional<std::uint64_t> read_until(
    const fs::path& path, const std::function<std::optional<std::uint64_t>(std::string_view, bool)>& done) {
  // A file that cannot be opened yields no bytes, so `done` is asked once with an empty head
  // marked whole, and its answer is returned.
  std::ifstream in(path, std::ios::binary);
  std::string head;
  for (std::size_t window = FIRST_READ;; window *= 4) {
    // Asks only for the bytes still missing: the second turn, with a window of 262144, reads
    // 196608 more behind the 65536 already held.
    std::string more(window - head.size(), '\0');
    in.read(more.data(), static_cast<std::streamsize>(more.size()));
    more.resize(static_cast<std::size_t>(in.gcount()));
    head += more;
    // A read that falls short means the file has ended. A file of exactly 65536 bytes does not
    // look whole on the first turn; the second turn adds nothing to it and then marks it whole.
    const bool whole = head.size() < window;
    // `done` gets the head from the file's first byte each time, so the offsets it returns count
    // from the start of the file. It is asked before the loop gives up, so the last bytes are
    // judged too.
    if (const auto found = done(head, whole); found || whole) return found;
  }
}

// Writes `content` under the playlist's temporary name, then into place.
Status write_playlist_file(const fs::path& path, const std::string& content) {
  // The temporary file stands in the same folder as the playlist, which keeps the rename within
  // one folder and spares readers a half-written playlist.
  const fs::path temporary = path.parent_path() / path_from_bytes(playlist_temp_name(file_name_bytes(path)));
  if (auto written = write_new_file(temporary, content); !written) return written;
  const std::error_code ec = file_ops::rename(temporary, path);
  if (!ec) return Done{};
  // The clean-up has its own error code, so the failed rename is what gets reported, whatever
  // becomes of the removal.
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return Error{describe(ec, path_display(path))};
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) about a
// one-character literal + a temporary string.
std::string quoted_uri(std::string_view name) {
  std::string uri(1, '"');
  uri.append(playlist_entry(name)).push_back('"');
  return uri;
}

}  // namespace

BitRates bit_rates(const std::vector<SizedSegment>& segments) {
  BitRates rates;
  double total_bits = 0, total_seconds = 0, peak = 0;
  for (const SizedSegment& segment : segments) {
    // Written as a negation so that NaN is skipped along with zero and negative durations. A
    // skipped segment's bytes stay out of the average as well. For 1000000 bytes over 4 s and
    // 500000 bytes over 1 s, the peak is 4000000 and the average 12000000 / 5 = 2400000.
    if (!(segment.seconds > 0)) continue;
    const double segment_bits = 8.0 * static_cast<double>(segment.bytes);
    peak = std::max(peak, segment_bits / segment.seconds);
    total_bits += segment_bits;
    total_seconds += segment.seconds;
  }
  // Rounded up, so the stated rate is not below the measured one. Without a usable segment both
  // rates stay 0.
  rates.peak = static_cast<std::uint64_t>(std::ceil(peak));
  if (total_seconds > 0) rates.average = static_cast<std::uint64_t>(std::ceil(total_bits / total_seconds));
  return rates;
}

std::string multivariant_playlist(const std::vector<RenditionFacts>& renditions, bool with_audio) {
  std::string text = "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-INDEPENDENT-SEGMENTS\n";
  const auto size = [](const Rung& rung) { return std::to_string(rung.width) + "x" + std::to_string(rung.height); };
  for (const RenditionFacts& r : renditions) {
    std::string codecs = r.video_codec;
    if (with_audio) codecs.append(",").append(AAC_LC);
    text.append("#EXT-X-STREAM-INF:BANDWIDTH=").append(bits(r.media.peak));
    text.append(",AVERAGE-BANDWIDTH=").append(bits(r.media.average));
    text.append(",CODECS=\"").append(codecs).append("\",RESOLUTION=").append(size(r.rung));
    // A rate of 0 or less leaves FRAME-RATE out of the line altogether.
    if (r.rung.fps > 0) {
      // Rounds to thousandths first, then cuts the six decimals of to_string down to three.
      // 29.97003 becomes "29.970000" and then "29.970"; cutting alone would turn 59.9999 into
      // 59.999 instead of 60.000.
      std::string rate = std::to_string(std::round(r.rung.fps * 1000) / 1000);
      rate.resize(rate.find('.') + 4);
      text.append(",FRAME-RATE=").append(rate);
    }
    text.append("\n").append(playlist_entry(r.playlist)).append("\n");
  }
  for (const RenditionFacts& r : renditions) {
    text.append("#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=").append(bits(r.key_frames.peak));
    text.append(",AVERAGE-BANDWIDTH=").append(bits(r.key_frames.average));
    // Names the video codec alone even when the variants carry sound, since these playlists hold
    // key frames only.
    text.append(",CODECS=\"").append(r.video_codec).append("\",RESOLUTION=").append(size(r.rung));
    text.append(",URI=").append(quoted_uri(r.iframe_playlist)).append("\n");
  }
  return text;
}

std::string iframe_playlist(const std::vector<KeyFrameEntry>& entries, long long target_duration,
                            const std::string& init_uri) {
  // Byte ranges need version 4; an init segment, version 6.
  std::string text = "#EXTM3U\n#EXT-X-VERSION:" + std::string(init_uri.empty() ? "4" : "6") +
                     "\n#EXT-X-TARGETDURATION:" + std::to_string(target_duration) +
                     "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-I-FRAMES-ONLY\n";
  if (!init_uri.empty()) text += "#EXT-X-MAP:URI=" + quoted_uri(init_uri) + "\n";
  // Each range starts at byte 0 and not at the frame, so it takes in the tables or boxes ahead of
  // the frame that a decoder needs. A key frame ending at byte 48128 gives "48128@0".
  for (const KeyFrameEntry& entry : entries)
    text += "#EXTINF:" + duration_text(entry.seconds) + ",\n#EXT-X-BYTERANGE:" + std::to_string(entry.bytes) + "@0\n" +
            playlist_entry(entry.uri) + "\n";
  return text + "#EXT-X-ENDLIST\n";
}

Result<RenditionFacts> measure_rendition(const SliceTask& rung_task, const Rung& rung, bool fmp4) {
  const fs::path playlist_path = rung_task.outdir / path_from_bytes(rung_task.playlist_name);
  const auto content = read_file_contents(playlist_path);
  if (!content) return Error{content.error()};
  const FolderFiles files = FolderFiles::list(rung_task.outdir);
  const Playlist playlist = parse_playlist(content.value(), files);
  RenditionFacts facts;
  facts.rung = rung;
  facts.playlist = rung_task.playlist_name;
  facts.iframe_playlist = iframe_playlist_name(rung_task);

  // In fMP4 the codec and the tracks stand in the init segment, so they are read before any
  // fragment is measured. For MPEG-TS both stay empty here, and the codec comes from the segments
  // in the loop.
  std::string init_name;
  std::vector<TrackClock> tracks;
  if (fmp4) {
    const std::vector<std::string> inits = playlist.init_segments(files);
    if (inits.empty()) return Error{texts::rendition_unreadable(playlist_path)};
    init_name = inits.front();
    const auto init = read_file_contents(rung_task.outdir / path_from_bytes(init_name));
    if (!init) return Error{init.error()};
    tracks = fmp4_tracks(init.value());
    // An unreadable codec is left empty here and turned into an error after the loop.
    facts.video_codec = fmp4_avc_codec(init.value()).value_or("");
  }

  const std::vector<double> durations = playlist.entry_durations();
  std::vector<SizedSegment> segments, key_frames;
  std::vector<KeyFrameEntry> entries;
  std::size_t index = 0;
  for (const PlaylistLine& line : playlist.lines) {
    if (line.kind != PlaylistLine::Kind::entry) continue;
    // entry_durations has one value for each entry line, so the index moves on only past the check
    // for other kinds of line.
    const double seconds = durations[index++];
    const fs::path segment = rung_task.outdir / path_from_bytes(line.text);
    // Tries segment after segment until one gives a codec. The result lands in `facts` through the
    // capture; the 0 returned merely tells read_until to stop, and its return value is dropped.
    if (!fmp4 && facts.video_codec.empty())
      read_until(segment, [&](std::string_view head, bool) -> std::optional<std::uint64_t> {
        if (const auto codec = mpegts_avc_codec(head)) facts.video_codec = *codec;
        return facts.video_codec.empty() ? std::nullopt : std::optional<std::uint64_t>(0);
      });
    const auto key_frame_end = read_until(segment, [&](std::string_view head, bool whole) {
      if (fmp4) return fmp4_first_frame_end(head, tracks);
      // 188 bytes is one transport packet. With an end of 65424 in a head of 65536, one more
      // packet would reach 65612, so the head is read on; in a whole file the end is taken as it
      // is.
      const auto end = mpegts_first_frame_end(head);
      // Where the head runs out before the next frame starts, the frame may
      // go on past it.
      return end && (whole || *end + 188 <= head.size()) ? end : std::nullopt;
    });
    if (!key_frame_end) return Error{texts::rendition_unreadable(segment)};
    segments.push_back({files.size_of(line.text), seconds});
    // The key frame is set against the whole segment's duration, because its entry in the
    // key-frame playlist stands for that much time.
    key_frames.push_back({*key_frame_end, seconds});
    entries.push_back({line.text, seconds, *key_frame_end});
  }
  if (facts.video_codec.empty() || entries.empty()) return Error{texts::rendition_unreadable(playlist_path)};
  facts.media = bit_rates(segments);
  facts.key_frames = bit_rates(key_frames);

  // At least 1, because check_playlist_rules reports a target of 0: segments of 0.3 s would round
  // to it. A longest entry of 6.006 s gives 6.
  double longest = 0;
  for (const KeyFrameEntry& entry : entries) longest = std::max(longest, entry.seconds);
  const std::string text = iframe_playlist(entries, std::max(1LL, std::llround(longest)), init_name);
  // Checked before writing, so a text that breaks a rule leaves any playlist already there
  // untouched. Only the first finding goes into the error.
  if (const std::vector<std::string> findings = check_playlist_rules(text); !findings.empty())
    return Error{
        texts::breaks_apples_rules(rung_task.outdir / path_from_bytes(facts.iframe_playlist), findings.front())};
  if (auto written = write_playlist_file(rung_task.outdir / path_from_bytes(facts.iframe_playlist), text); !written)
    return Error{written.error()};
  return facts;
}

Status write_multivariant(const fs::path& playlist_path, const std::vector<RenditionFacts>& renditions,
                          bool with_audio) {
  const std::string text = multivariant_playlist(renditions, with_audio);
  if (const std::vector<std::string> findings = check_playlist_rules(text); !findings.empty())
    return Error{texts::breaks_apples_rules(playlist_path, findings.front())};
  return write_playlist_file(playlist_path, text);
}

}  // namespace quillmar
