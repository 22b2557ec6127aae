#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ffmpeg/output_facts.hpp"
#include "planning/ladder.hpp"

// The ffmpeg layer's user-facing words, exactly as the log shows them.
namespace quillmar::texts {

// Why ffmpeg failed, for the causes it names in its own words.
inline constexpr std::string_view DISK_FULL = "磁盘空间已满，切片没有写完；请清理输出目录所在的磁盘后重试。";
inline constexpr std::string_view NO_PERMISSION = "没有权限读取输入文件或写入输出目录；请检查它们的权限。";
inline constexpr std::string_view NAME_TOO_LONG =
    "文件名或路径太长；请缩短前缀或文件名，或把文件移到层级较浅的文件夹。";
inline constexpr std::string_view UNREADABLE_INPUT =
    "ffmpeg 读不懂输入文件：它不是 ffmpeg 能读取的视频，或者已损坏；请确认它能正常播放。";
inline constexpr std::string_view NO_INDEX =
    "输入文件不完整或已损坏（缺少 MP4/MOV 的索引，常见于没有下载完或录制中断的文件）；请换用完整的文件。";
inline constexpr std::string_view NO_VIDEO = "输入文件中没有可切片的视频；请确认它是视频文件。";
inline constexpr std::string_view CODEC_DOES_NOT_FIT = "输入的编码格式放不进切片的格式；请勾选“严格按秒切片”重新编码。";
inline constexpr std::string_view NO_DECODER = "这个 ffmpeg 不能解码输入的编码格式；请换用完整版的 ffmpeg。";
inline constexpr std::string_view NO_FILTER =
    "这个 ffmpeg 缺少严格切片转换画面所需的滤镜（如 zscale）；请换用完整版的 ffmpeg。";
inline constexpr std::string_view NO_ENCODER =
    "这个 ffmpeg 缺少严格切片所需的编码器（libx264 或 aac）；请换用完整版的 ffmpeg。";
inline constexpr std::string_view NO_SUCH_FILE = "找不到文件或文件夹：输入文件可能已被移动或删除。";

// The reason line: a known cause, ffmpeg's first error, or its last message
// (each already quoted).
std::string reason(std::string_view cause);
std::string ffmpeg_reported(std::string_view quoted_error);
std::string ffmpeg_last_said(std::string_view quoted_message);

// What strict slicing converts, one phrase each.
std::string even_size_any();  // nothing is known of the source
std::string web_format_any();
std::string deinterlaced();
std::string tone_mapped();
// "画面最后一帧延长 0.5 秒，与声音一同结束", "声音末尾补 5 秒静音，与画面一同结束"
std::string picture_held(double seconds);
std::string silence_to_picture_end(double seconds);
// "按恒定 30 帧/秒输出（源文件最快处达到 30 帧/秒，标明的却是 10 帧/秒）"
std::string constant_rate(double rate, double stated);
std::string even_size(int width, int height);
std::string to_web_format(std::string_view pix_fmt);

// Copy mode's warning for what web players cannot play.
std::string unplayable_video(std::string_view codec, std::string_view pix_fmt);
std::string unplayable_audio(std::string_view codec);
std::string copy_playback_warning(const std::vector<std::string>& unplayable, bool hevc, bool fmp4);
std::string copy_playback_kind(const std::vector<std::string>& codecs);  // "网页无法播放 HEVC/AC3"
std::string picture_property_kind(std::string_view property);            // "4:4:4 画面"

// One line naming the input's streams that were not sliced; empty when
// every stream was.
std::string left_out_line(const std::vector<InputStream>& left_out);

// A key-frame interval that cannot be formed.
std::string keyframe_interval_out_of_range(double fps, double seconds);
std::string ladder_without_picture();
std::string ladder_too_small(int width, int height, const std::vector<Rung>& fitting);

}  // namespace quillmar::texts
