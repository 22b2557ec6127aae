#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/platform.hpp"
#include "base/result.hpp"
#include "batch/folder_files.hpp"
#include "batch/log_queue.hpp"
#include "batch/playlist.hpp"
#include "ffmpeg/segment_times.hpp"
#include "planning/run_settings.hpp"
#include "planning/slice_task.hpp"
#include "planning/task_files.hpp"
#include "planning/task_plan.hpp"

namespace quillmar {

// Eight letters or digits, ".", and the extension: a name the random
// renaming gives.
bool has_random_name_shape(std::string_view name, std::string_view ext, NameCase names = HOST_NAME_CASE);

// What one job left in its output folder, read from one listing.
class JobOutput {
 public:
  static JobOutput read(const TaskPlan& plan, const std::filesystem::path& playlist_path,
                        Platform platform = HOST_PLATFORM);

  // ffmpeg can exit 0 having written nothing usable (a full disk, a name it
  // could not open). Proof: with a playlist, it starts with #EXTM3U, ends
  // with #EXT-X-ENDLIST, lists at least one segment, and every segment it
  // lists is a file that is not empty; without one, at least one segment
  // exists and none is empty. The error says what is wrong.
  Status prove() const;

  // Whether the playlist holds (or will hold) an entry that only web players
  // can open, for the log's warning.
  bool has_encoded_entries() const;

  // The longest segment the playlist lists, in seconds; 0 without one.
  double longest_segment() const { return playlist_ ? playlist_->longest_segment() : 0; }

  // The files the job made: its segments (fMP4's init segment included), as
  // renamed once randomize has run.
  std::vector<std::string> segment_names() const;

  // The playlist's edits below are made in memory; write_playlist writes
  // them all at once.

  // ffmpeg's HLS muxer writes a segment's duration from the packets it
  // counted, which for a source of variable frame rate or sound that goes
  // on after the picture is not what the segment holds: every duration
  // becomes the one measured from the segments' own timestamps
  // (true_durations). How many were more than DURATION_SLACK off.
  static constexpr double DURATION_SLACK = 0.001;  // seconds
  std::size_t correct_durations();
  // What the playlist's durations add up to; none without a playlist.
  std::optional<double> listed_duration() const;
  // After correct_durations: the first segment cut short (an fMP4 box that
  // runs past its end, an MPEG-TS segment without a timestamp), or, in fMP4,
  // whose frames stop decoding well before the next segment's start: a file
  // cut or changed after ffmpeg wrote it. (Presentation times cannot tell:
  // a screen recording pauses.)
  static constexpr double SEGMENT_GAP_LIMIT = 1.0;  // seconds
  Status check_continuity() const;
  // After correct_durations: the first fMP4 segment that starts more than
  // MOVED_LIMIT from where ffmpeg said it cut the source, and where: its MP4
  // muxer moved the frames (a fragment's last frame lasts as long as its
  // packet says, which in a source of variable frame rate need not reach the
  // next frame; the next fragment starts where it ends).
  static constexpr double MOVED_LIMIT = 0.002;  // seconds, the six decimals' rounding included
  const std::optional<std::string>& frames_moved() const { return moved_; }
  // The longest pause in an fMP4 segment's picture that no frame covers,
  // when longer than PAUSE_LIMIT: a browser's buffer has a hole there, and
  // hls.js jumps it, sound and all. (MPEG-TS players fill it with the frame
  // before.)
  static constexpr double PAUSE_LIMIT = 0.1;  // seconds, the hole hls.js steps over
  std::optional<double> picture_pause() const { return pause_; }

  // A segment of a frame or two (a source a hair longer than whole
  // segments, key frames close together), on which players stall: one
  // shorter than SHORT_SEGMENT_LIMIT seconds and a tenth of the duration
  // asked for is appended byte for byte to the one before (MPEG-TS and fMP4
  // media segments stay valid so), the first one takes the one after it,
  // and the two entries become one. Each one merged, in order: its place
  // among the entries then (from 1), their number and its duration.
  static constexpr double SHORT_SEGMENT_LIMIT = 0.5;
  struct Merged {
    std::size_t place = 0;
    std::size_t count = 0;
    double seconds = 0;
  };
  Result<std::vector<Merged>> merge_short_segments();

  // Takes back #EXT-X-INDEPENDENT-SEGMENTS, for segments not known to start
  // with a picture decodable alone; whether the playlist claimed it.
  bool drop_independence_claim();

  // Apple's rules that the playlist's text shows (playlist_rules).
  Status check_rules() const;

  // Writes the playlist when it was edited or has entries that need encoding
  // as URI references.
  Status write_playlist();

  // Gives every segment a random name and points the playlist at them, all
  // or nothing: every new name is chosen first, the new playlist is written
  // under playlist_temp_name, the segments are renamed and then the playlist
  // is moved into place. A failure undoes the renames already made.
  Status randomize(LogQueue& log);

 private:
  // Old name to new, in the order the files are renamed.
  using Renames = std::vector<std::pair<std::string, std::string>>;
  // The files randomize renames (the numbered segments, or every segment if
  // none is numbered, and fMP4's init segment) in name order, each with a
  // new name: all distinct, and none a name the folder holds.
  Result<Renames> choose_names() const;
  // Writes the rewritten playlist under its temporary name, renames the
  // files and moves the playlist into place; a failure undoes what was done.
  Status rename_all_or_nothing(const Renames& renames, LogQueue& log);
  Status replace_playlist(const std::unordered_map<std::string, std::string>& renamed, std::string_view line_end);

  SliceTask task_;
  RunSettings settings_;
  TaskFiles task_files_;
  std::filesystem::path playlist_path_;
  Platform platform_ = HOST_PLATFORM;
  std::optional<FolderFiles> files_;
  std::vector<std::string> segments_;       // {prefix}_*.{ext}, in listing order
  std::vector<std::string> renamed_inits_;  // init segments under their random names
  std::optional<Playlist> playlist_;
  std::vector<std::optional<MediaSpan>> spans_;  // the entries' own, once read
  std::string cut_entry_;                        // the first entry found cut short, once read
  std::optional<std::string> moved_;             // where the first entry not where ffmpeg cut the source starts
  std::optional<double> pause_;                  // fMP4: the longest pause no frame covers, past PAUSE_LIMIT
  std::string playlist_error_;                   // why the playlist could not be read
  bool edited_ = false;                          // the playlist in memory differs from the file
};

}  // namespace quillmar
