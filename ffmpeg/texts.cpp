/*
 * Builds the Chinese wording for conversions, warnings and errors of a slicing job. Each function
 * depends on its arguments alone and returns a new string, so they share no state and can be
 * called in any order. Some return fragments without a full stop, to be placed within a longer
 * text, while others return finished sentences.
 */
#include "ffmpeg/texts.hpp"

#include <cmath>

#include "base/duration.hpp"
#include "ffmpeg/progress.hpp"

namespace quillmar::texts {

namespace {

// Changes ASCII letters only; bytes of multi-byte UTF-8 characters fall outside a to z and pass
// through intact.
std::string to_upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// The cause is appended as given and must bring its own full stop. The two functions after it
// close the sentence themselves, but add no quotation marks.
std::string reason(std::string_view cause) { return "原因：" + std::string(cause); }
std::string ffmpeg_reported(std::string_view quoted_error) {
  return "原因：ffmpeg 报告" + std::string(quoted_error) + "。";
}
std::string ffmpeg_last_said(std::string_view quoted_message) {
  return "原因：ffmpeg 的最后一条消息是" + std::string(quoted_message) + "。";
}

std::string even_size_any() { return "尺寸取偶数"; }
std::string web_format_any() { return "8 位 4:2:0"; }
std::string deinterlaced() { return "去隔行"; }
std::string tone_mapped() { return "HDR 色调映射为 SDR（BT.709）"; }
std::string picture_held(double seconds) {
  return "画面最后一帧延长 " + reach_text(seconds, std::nullopt) + "，与声音一同结束";
}
std::string silence_to_picture_end(double seconds) {
  return "声音末尾补 " + reach_text(seconds, std::nullopt) + "静音，与画面一同结束";
}
std::string constant_rate(double rate, double stated) {
  const auto rate_text = [](double value) {
    // Rounds to three decimals, then strips the zeros std::to_string pads with: 29.97 goes from
    // "29.970000" to "29.97", and 60 from "60.000000" through "60." to "60".
    std::string text = std::to_string(std::round(value * 1000) / 1000);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) text.pop_back();
    return text + " 帧/秒";
  };
  const std::string head = "按恒定 " + rate_text(rate) + "输出（";
  // An output rate below the stated one is explained by the 60 frames cap. A stated rate of 0 or
  // less means none was given, and is tested before the last line, which would otherwise print it
  // as a real rate.
  if (rate < stated) return head + "源文件标明 " + rate_text(stated) + "，网页播放以 60 帧/秒为上限）";
  if (stated <= 0) return head + "源文件没有标明帧率，最快处达到 " + rate_text(rate) + "）";
  return head + "源文件最快处达到 " + rate_text(rate) + "，标明的却是 " + rate_text(stated) + "）";
}
std::string even_size(int width, int height) {
  return "尺寸 " + std::to_string(width) + "×" + std::to_string(height) + " 取偶数";
}
std::string to_web_format(std::string_view pix_fmt) {
  // An empty pixel format is written as unknown, so the phrase never starts with a blank.
  return (pix_fmt.empty() ? std::string("未知") : std::string(pix_fmt)) + " 转为 8 位 4:2:0";
}

std::string unplayable_video(std::string_view codec, std::string_view pix_fmt) {
  return "视频是 " + std::string(codec) + (pix_fmt.empty() ? "" : "（" + std::string(pix_fmt) + "）");
}
std::string unplayable_audio(std::string_view codec) { return "音频是 " + std::string(codec); }
// Joins the given phrases with commas and puts the general advice after them. HEVC adds one more
// sentence: with fMP4 it says where the slices play, otherwise it suggests the mp4 extension.
std::string copy_playback_warning(const std::vector<std::string>& unplayable, bool hevc, bool fmp4) {
  std::string line = "警告：";
  for (std::size_t i = 0; i < unplayable.size(); ++i) line += (i ? "，" : "") + unplayable[i];
  line +=
      "，原样复制进切片后，网页播放器（hls.js、Chrome、Firefox、安卓浏览器）无法播放；"
      "勾选“严格按秒切片”可转为所有浏览器都能播放的 8 位 H.264 与 AAC。";
  if (hevc)
    line += fmp4 ? "fMP4 切片中的 HEVC 只有苹果设备（Safari）能播放。"
                 : "若只需苹果设备（Safari）播放，也可把扩展名改为 mp4，写成苹果要求的 fMP4 切片。";
  return line;
}

// A property ending in a Chinese character for bits joins the next word directly; others, such as
// "HDR", get a space first.
std::string picture_property_kind(std::string_view property) {
  return std::string(property) + (property.ends_with("位") ? "画面" : " 画面");
}
std::string copy_playback_kind(const std::vector<std::string>& codecs) {
  std::string kind = "网页无法播放 ";
  // Codec names are put in capitals and joined by slashes: "hevc" and "ac3" become "HEVC/AC3".
  for (std::size_t i = 0; i < codecs.size(); ++i) kind.append(i ? "/" : "").append(to_upper_ascii(codecs[i]));
  return kind;
}

std::string left_out_line(const std::vector<InputStream>& left_out) {
  if (left_out.empty()) return {};
  std::string names;
  for (const InputStream& stream : left_out) {
    // Starts from the stream's own kind, so one without a translation below is shown as it is. The
    // cover picture test comes first, or a cover of kind "Video" would be listed as a video.
    std::string kind = stream.kind;
    if (stream.attached_pic)
      kind = "封面图";
    else if (kind == "Video")
      kind = "视频";
    else if (kind == "Audio")
      kind = "音频";
    else if (kind == "Subtitle")
      kind = "字幕";
    else if (kind == "Data")
      kind = "数据";
    else if (kind == "Attachment")
      kind = "附件";
    if (!names.empty()) names += "、";
    names += kind + " #" + stream.id + "（" + stream.codec + "）";
  }
  return "提示：未切入的轨道：" + names + "。只切入第一条视频和第一条音频，其余轨道不在切片中。";
}

std::string ladder_without_picture() {
  return "ffprobe 读不出源视频的画面大小，无法安排多码率的各档；请检查 ffprobe 是否可用，或关闭“多码率（自适应）”。";
}
std::string ladder_too_small(int width, int height, const std::vector<Rung>& fitting) {
  // Names the first fitting rung alone, so the sentence holds only when `fitting` has at most one
  // entry.
  std::string fits = "没有一档";
  if (!fitting.empty()) fits = "只有 " + fitting.front().name + " 一档";
  return "源视频画面为 " + std::to_string(width) + "×" + std::to_string(height) + "，" + fits +
         "不超过它，多码率至少需要两档（不会放大画面）：请换用更小的档位，或关闭“多码率（自适应）”。";
}
std::string keyframe_interval_out_of_range(double fps, double seconds) {
  return "关键帧间隔超出范围：帧率 " + duration_text(fps) + " × 时长 " + duration_text(seconds);
}

}  // namespace quillmar::texts
