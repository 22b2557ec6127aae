#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.hpp"
#include "batch/payload.hpp"
#include "ffmpeg/run_ledger.hpp"

// The batch layer's user-facing lines, exactly as the window and the log
// show them. Values that come from outside (names, codecs, reasons) are
// made valid UTF-8 here.
namespace quillmar::texts {

// A chosen folder: its videos loaded into the selection, or none found
// (for a box; named, where several folders may be given).
std::string folder_loaded(std::size_t count, const std::filesystem::path& folder);
std::string folder_empty();
std::string folder_empty(const std::filesystem::path& folder);

// Start's refusals, in the order they are checked.
std::string no_inputs();
std::string input_missing(const std::filesystem::path& input);
std::string input_unreadable(const std::filesystem::path& input);
std::string bad_duration();
std::string empty_extension();
std::string no_ffmpeg();
// A named ffmpeg that is not there, where no other will do.
std::string named_ffmpeg_missing(std::string_view path);
std::string bad_ladder(std::string_view text);
std::string ladder_needs_strict_playlist();
// The renditions a task makes, as its header names them.
std::string ladder_rungs(const std::vector<Rung>& rungs);

// The settings banner that opens a batch's log.
std::vector<std::string> batch_banner(const Payload& payload);

// A task's header: its number, input, output folder, prefix and playlist.
std::vector<std::string> task_header(std::size_t index, std::size_t total, const SliceTask& task,
                                     const RunSettings& settings);
std::string task_failed(std::string_view reason);  // "失败：{reason}"

// Why a task fails before ffmpeg runs.
std::string input_gone(const std::filesystem::path& input);
std::string input_not_a_file(const std::filesystem::path& input);
std::string input_would_be_overwritten(const std::filesystem::path& input);
std::string folder_busy(const std::filesystem::path& folder);
std::string folder_not_locked(std::string_view error);
std::string hls_placeholder(std::string_view placeholder);
// "切片文件名太长：{name}", then "原因：文件名太长（258 字节，上限 255）：…"
std::string name_too_long(std::string_view name);
std::string reason_name_too_long(std::size_t length, std::size_t limit, Platform platform);
std::string fmp4_init_name();
std::string mpegts_suffix_warning(std::string_view ext);    // with a playlist
std::string mpegts_segments_warning(std::string_view ext);  // without one

// A playlist the clean-up deleted whose segments stay: another video's in the
// same folder, or an earlier run's in the out_slices above a per-input one.
std::string other_videos_playlist_replaced(std::string_view playlist, std::string_view first, std::size_t count);
std::string earlier_playlist_deleted(std::string_view playlist, std::string_view first, std::size_t count);
std::string playlist_replaced_kind();
std::string earlier_playlist_deleted_kind();
std::string other_extension_segments(std::string_view first, std::size_t count);
std::string other_extension_kind();

// The header's last lines: what strict mode converts, and the command.
std::string strict_conversions(const std::vector<std::string>& conversions);
std::string command_heading();

// A job's ending.
std::string exception(std::string_view error);             // "异常：{error}"
std::string stopping_ffmpeg();                             // Stop, while ffmpeg runs
std::string stopping_now();                                // a second Stop, while the first waits
std::string stop_forced(std::chrono::milliseconds grace);  // ffmpeg outlived the grace after Stop
std::string task_stopped();
std::string stopped_partway(std::string_view reach, const std::optional<std::string>& deleted_playlist);
std::string exit_code(long long status);
std::string saved_to(const std::filesystem::path& outdir);
std::string playlist_written(std::string_view name);
std::string copy_cannot_carry(std::string_view codec);
std::string rotation_lost(int degrees, std::string_view segments);  // "TS ", "fMP4 ", …
// The warnings' kinds, in a few words each, for the batch's closing line.
std::string rotation_lost_kind();
std::string encoded_entries_kind();
std::string long_segments_kind();
std::string left_out_kind();
std::string foreign_extension_kind();
std::string source_damaged_kind();
std::string encoded_entries();
std::string long_segments(std::string_view longest, double seconds);
std::string durations_corrected(std::size_t count);
// "最后一个切片只有 0.033 秒，已并入前一个切片…", "第 3 个切片只有 …"
std::string short_segment_merged(std::size_t place, std::size_t count, double seconds);
std::string independence_not_claimed(std::string_view codec);
std::string source_incomplete();
// "源文件有损坏：约 10.4 秒的声音缺失，画面有 259 帧无法解码。…"
// `place`: where the damage lies, as "00:00:12–00:00:19"; what strict
// slicing made of it.
std::string source_damaged(double audio_seconds_lost, std::uint64_t video_frames_lost, std::size_t corrupt_packets,
                           std::size_t skipped_data, bool strict, const DamagePlace& place);
std::string source_damaged_inside();
std::string reason_skipped_data(std::size_t places);
std::string reason_incomplete(std::string_view reach);  // "3.9 / 12 秒"
std::string incomplete_playlist_deleted(std::string_view playlist);

// Why a job's output is no proof of a whole run.
std::string no_playlist(const std::filesystem::path& playlist);
std::string no_segments(const std::filesystem::path& first_segment);
std::string empty_segment(const std::filesystem::path& segment);
std::string segment_not_whole(const std::filesystem::path& segment);
// "切片 {segment} 只到 {end} 秒，下一个切片却从 {next} 秒开始…"
std::string segment_cut_short(const std::filesystem::path& segment, double end, double next);
// "{segment} 应从源文件的 {x} 秒开始，实际从 {y} 秒开始"
std::string segment_moved(const std::filesystem::path& segment, double source_time, double sliced_time);
// "警告：ffmpeg 把这个视频写成 fMP4 时移动了画面的时间（{where}）…已改为 MPEG-TS 切片…"
// "提示：源文件是被截断的 MPEG-TS…最后一帧残缺，已略去…"
std::string cut_recording_kind();
std::string cut_recording();
// "提示：声音比画面早 5 秒结束…末尾补上静音…"
std::string silence_added_kind();
std::string silence_added(double seconds);
std::string mpegts_instead_kind();
std::string frames_moved(const std::string& where);
// "警告：这个视频的画面有停顿（最长 2 秒…）…已改为 MPEG-TS 切片…"
std::string picture_pauses(const std::string& longest);
std::string playlist_without_header(const std::filesystem::path& playlist);
std::string listed_segment_missing(const std::filesystem::path& segment);
std::string playlist_without_end(const std::filesystem::path& playlist);
std::string playlist_without_segments(const std::filesystem::path& playlist);
std::string init_segment_missing(const std::filesystem::path& init);
std::string empty_init_segment(const std::filesystem::path& init);

// What Apple's rules find in a playlist, one line each.
std::string rule_header();
std::string rule_no_target();
std::string rule_target_not_integer();
std::string rule_bad_duration(std::size_t segment);
std::string rule_over_target(std::size_t segment, double seconds, long long target);
std::string rule_version(long long version, long long needed, std::string_view what);
std::string rule_no_map();
std::string rule_not_vod();
std::string rule_no_endlist();
std::string rule_no_segments();
std::string rule_bom();
std::string rule_lone_cr();
std::string rule_target_zero();
std::string rule_repeated(std::string_view tag, std::size_t times);
std::string rule_no_extinf(std::size_t segment);
std::string rule_sequence_late();
std::string rule_media_tag_in_multivariant(std::string_view tag);
std::string rule_variant_lacks(std::size_t variant, std::string_view attribute);
std::string rule_variant_without_uri(std::size_t variant);
std::string rule_iframe_variant_lacks(std::string_view attribute);
std::string rule_one_variant();
std::string breaks_apples_rules(const std::filesystem::path& playlist, std::string_view finding);
std::string rendition_unreadable(const std::filesystem::path& file);
std::string cannot_start_in();
std::string reason_path_too_long(const std::filesystem::path& folder);

// Random names, step by step.
std::string renaming_started();
std::string playlist_rewritten();
std::string renaming_done();

// The batch's ending: the summary (also the box's text) and its lines.
std::string stopped_summary(std::size_t done, std::size_t total);
std::string failed_summary(std::size_t done, std::size_t failed);
std::string failed_files(const std::vector<std::string>& names);
std::string done_summary(std::size_t done);
// How many finished files the log warned about, and of what:
// "其中 2 个文件有警告：网页无法播放 HEVC、切片比设定长。"
std::string warned_files(std::size_t files, const std::vector<std::string>& kinds);
std::string read_the_log();  // "请查看日志。"
std::string exception_summary();

}  // namespace quillmar::texts
