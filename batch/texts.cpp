/*
 * Builds the Chinese text a user reads about a batch: setup errors, the banner and task headers,
 * warnings, failure reasons, playlist findings and closing summaries. The functions only return
 * strings; when to show them, and whether the condition they describe holds, is up to the caller.
 * File names and other outside text mostly pass through valid_utf8 or path_display on the way in,
 * while arguments that are already finished phrases are inserted as they are. Small helpers at the
 * top supply the joining, counting and clock formats that the messages share.
 */
#include "batch/texts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/duration.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "ffmpeg/progress.hpp"

namespace quillmar::texts {

namespace {

// The log's section rules, 96 characters. Constant-initialized: a detached
// worker may still write a header while the program's static objects are
// being destroyed.
constexpr std::string_view RULE_EQUALS =
    "================================================================================================";
// Opens each task's header, while RULE_EQUALS frames the batch's banner.
constexpr std::string_view RULE_DASHES =
    "------------------------------------------------------------------------------------------------";
// Stops the build if an edit makes either rule longer or shorter than the other.
static_assert(RULE_EQUALS.size() == 96 && RULE_DASHES.size() == 96);

std::string yes_no(bool flag) { return flag ? "是" : "否"; }

// The separator goes before every item but the first, so none trails; an empty list gives an empty
// string and a single item stands alone.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

// Several functions below have a parameter that is also called count and hides this one; they call
// std::to_string or write quillmar::texts::count in full.
std::string count(std::size_t n) { return std::to_string(n); }

// "01:02:03".
std::string clock_text(double seconds) {
  // Fractions are cut off and negatives become 0. The order of max's arguments matters: with 0.0
  // first, NaN also gives 0. For 3723.9 the whole part is 3723: 3723 / 3600 = 1, 62 % 60 = 2 and
  // 3723 % 60 = 3, hence "01:02:03". Hours do not wrap at 24.
  const auto whole = static_cast<long long>(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// The user's request, before any source is looked at: the automatic kind states its limit of
// AUTO_RUNGS, and sides 720 and 480 read "720p、480p". The rungs themselves are worded by
// ladder_rungs.
std::string ladder_request_text(const LadderRequest& ladder) {
  if (ladder.kind == LadderRequest::Kind::automatic) return "自动（不超过源画面，最多 " + count(AUTO_RUNGS) + " 档）";
  std::vector<std::string> sides;
  for (const int side : ladder.sides) sides.push_back(std::to_string(side) + "p");
  return join(sides, "、");
}

}  // namespace

std::string folder_loaded(std::size_t count, const std::filesystem::path& folder) {
  return "已从目录载入 " + std::to_string(count) + " 个视频文件：" + valid_utf8(path_bytes(folder));
}

std::string folder_empty() { return "所选目录下没有找到可切片的视频文件。"; }

// The same sentence as the plain overload with the folder added in brackets, so both change
// together.
std::string folder_empty(const std::filesystem::path& folder) {
  return folder_empty() + "（" + valid_utf8(path_bytes(folder)) + "）";
}

std::string no_inputs() { return "请先选择至少一个视频文件。"; }
std::string input_missing(const std::filesystem::path& input) {
  return "以下文件不存在，请重新选择：\n" + path_display(input);
}
std::string input_unreadable(const std::filesystem::path& input) {
  return "无法检查以下文件，请确认访问权限：\n" + path_display(input);
}
std::string bad_duration() { return "切片时长必须是大于 0 的数字，例如 10。"; }
std::string empty_extension() { return "扩展名不能为空，例如 ts。"; }
std::string no_ffmpeg() { return "找不到 ffmpeg，请先配置后再试。"; }
std::string named_ffmpeg_missing(std::string_view path) { return "找不到指定的 ffmpeg：" + valid_utf8(path); }
// Quotes the text as it was typed, so the user can find the mistake, and shows both accepted
// forms: auto or a list of shorter sides.
std::string bad_ladder(std::string_view text) {
  return "无法识别多码率档位“" + valid_utf8(text) + "”：请写 auto，或用逗号分隔的画面短边长度，例如 720,480,360。";
}
std::string ladder_needs_strict_playlist() {
  return "多码率（自适应）需要重新编码并生成播放列表：请同时打开“严格切片”和“生成 m3u8”。";
}
// One item per rung, in the order given: its name, then width × height and the video bitrate in
// kb/s.
std::string ladder_rungs(const std::vector<Rung>& rungs) {
  std::vector<std::string> items;
  items.reserve(rungs.size());
  for (const Rung& rung : rungs)
    items.push_back(rung.name + "（" + std::to_string(rung.width) + "×" + std::to_string(rung.height) + "，" +
                    std::to_string(rung.video_kbps) + " kb/s）");
  return "多码率（自适应）：" + join(items, "、") + "，每档一个播放列表，由主播放列表汇总。";
}

// One entry per log line: nine in all, or ten when a ladder was asked for. With more than one task
// the folder line adds a level named after each file.
std::vector<std::string> batch_banner(const Payload& p) {
  std::vector<std::string> banner{std::string(RULE_EQUALS),
                                  "准备开始切片，共 " + count(p.tasks.size()) + " 个文件",
                                  p.tasks.size() > 1 ? "默认输出目录：每个源文件目录下的 out_slices\\文件名"
                                                     : "默认输出目录：每个源文件目录下的 out_slices",
                                  "切片时长：" + duration_text(p.settings.seconds) + " 秒",
                                  "输出扩展名：" + valid_utf8(p.settings.ext),
                                  "生成 m3u8：" + yes_no(p.settings.make_m3u8),
                                  "严格切片：" + yes_no(p.settings.strict),
                                  "随机文件名：" + yes_no(p.settings.random_mode)};
  if (p.settings.ladder.wanted()) banner.push_back("多码率（自适应）：" + ladder_request_text(p.settings.ladder));
  banner.emplace_back(RULE_EQUALS);
  return banner;
}

// One entry per log line, the first of them empty to set the task apart from what came before. The
// index is printed as given, so the first of three tasks must come in as 1 to read "[1/3]". The
// playlist line appears only when one is made.
std::vector<std::string> task_header(std::size_t index, std::size_t total, const SliceTask& task,
                                     const RunSettings& settings) {
  // Built by appending: GCC 12 warns wrongly (-Wrestrict) about a
  // one-character literal + a temporary string.
  std::string counter(1, '[');
  counter.append(count(index)).append("/").append(count(total)).append("] 开始处理：");
  std::vector<std::string> header{"",
                                  std::string(RULE_DASHES),
                                  counter + valid_utf8(file_name_bytes(task.input_path)),
                                  "输入文件：" + path_display(task.input_path),
                                  "输出目录：" + path_display(task.outdir),
                                  "切片前缀：" + valid_utf8(task.prefix)};
  if (settings.make_m3u8) header.push_back("播放列表：" + valid_utf8(task.playlist_name));
  return header;
}

// The reason is not passed through valid_utf8 here, so it has to be valid text already.
std::string task_failed(std::string_view reason) { return "失败：" + std::string(reason); }

std::string input_gone(const std::filesystem::path& input) {
  return "输入文件已不存在（可能在开始后被移动或删除）：" + path_display(input);
}
std::string input_not_a_file(const std::filesystem::path& input) {
  return "输入不是普通文件（可能是管道、设备或文件夹），无法切片：" + path_display(input);
}
std::string input_would_be_overwritten(const std::filesystem::path& input) {
  return "本任务的切片或播放列表会覆盖输入文件 " + path_display(input) + "；请先把它移出输出目录。";
}
std::string folder_busy(const std::filesystem::path& folder) {
  return "另一个切片任务正在使用输出目录 " + path_display(folder) + "，请等它结束后再试。";
}
std::string folder_not_locked(std::string_view error) { return "无法锁定输出目录：" + valid_utf8(error); }
std::string name_too_long(std::string_view name) { return "切片文件名太长：" + valid_utf8(name); }
// Length and limit must both be measured in the unit the platform's line names: characters on
// Windows, bytes elsewhere. A Chinese character usually takes three bytes in UTF-8, so the two
// counts differ widely for the same name.
std::string reason_name_too_long(std::size_t length, std::size_t limit, Platform platform) {
  const char* unit = platform == Platform::windows ? " 个字符" : " 字节";
  return "原因：文件名太长（" + count(length) + unit + "，上限 " + count(limit) +
         "）：请在“输出前缀”中填一个短一些的前缀";
}
// Takes the piece of the name that ffmpeg's HLS muxer would replace with a number, so that the
// user sees which characters to change.
std::string hls_placeholder(std::string_view placeholder) {
  return "名称中的“" + valid_utf8(placeholder) +
         "”会被 ffmpeg 的 HLS 封装器当作编号，切片无法按计划命名；请修改前缀或播放列表名，或关闭“生成 m3u8”。";
}
// The init segment's name stands in the quoted URI attribute of #EXT-X-MAP, and a quoted string in
// a playlist can hold neither a line break nor a double quote.
std::string fmp4_init_name() { return "fMP4 切片的初始化文件名不能含有换行或双引号；请修改前缀，或换用扩展名 ts。"; }
std::string mpegts_suffix_warning(std::string_view ext) {
  return "警告：切片实际是 MPEG-TS 数据，扩展名却是 ." + valid_utf8(ext) +
         "；部分播放器（如 ffplay、mpv、VLC）会拒绝这样的切片，建议使用 ts 或 mp4（mp4 写成 fMP4 切片）。";
}

// For an extension that is no video format at all. Unlike mpegts_suffix_warning, it offers mkv as
// well and does not speak of fMP4.
std::string mpegts_segments_warning(std::string_view ext) {
  return "警告：扩展名 " + valid_utf8(ext) +
         " 不是视频格式，切片仍是 MPEG-TS 数据；部分播放器会拒绝这样的切片，建议使用 ts、mp4 或 mkv。";
}

namespace {

// The closing clause shared by the two playlist notices below. A single segment is named alone;
// for more, the total includes the one named, so 5 means the first and four others.
std::string still_kept(std::string_view first, std::size_t count) {
  if (count == 1) return "它列出的切片 " + valid_utf8(first) + " 仍保留。";
  return "它列出的 " + valid_utf8(first) + " 等 " + quillmar::texts::count(count) + " 个切片仍保留。";
}

}  // namespace

std::string other_videos_playlist_replaced(std::string_view playlist, std::string_view first, std::size_t count) {
  return "提示：已替换同一目录中另一视频的播放列表 " + valid_utf8(playlist) + "，" + still_kept(first, count);
}
std::string earlier_playlist_deleted(std::string_view playlist, std::string_view first, std::size_t count) {
  return "提示：已删除上一级 out_slices 中较早一次运行的播放列表 " + valid_utf8(playlist) + "，" +
         still_kept(first, count);
}
std::string playlist_replaced_kind() { return "另一视频的播放列表已被替换"; }
std::string earlier_playlist_deleted_kind() { return "较早一次运行的播放列表已删除"; }
// The count covers segments with other extensions, which this run's cleaning leaves in place; one
// of them is named as an example.
std::string other_extension_segments(std::string_view first, std::size_t count) {
  return "提示：输出目录中还有较早一次运行用别的扩展名写下的 " + quillmar::texts::count(count) + " 个切片（如 " +
         valid_utf8(first) + "），只清理本次扩展名的切片，它们仍保留。";
}
std::string other_extension_kind() { return "较早的其他扩展名切片仍保留"; }

// Needs at least one conversion, since an empty list would leave the heading with nothing after
// it.
std::string strict_conversions(const std::vector<std::string>& conversions) {
  return "严格切片为网页播放转换：" + join(conversions, "，") + "。";
}
std::string command_heading() { return "执行命令："; }

std::string exception(std::string_view error) { return "异常：" + valid_utf8(error); }
std::string stopping_ffmpeg() { return "正在停止当前 ffmpeg 任务..."; }
std::string stopping_now() { return "再次收到停止请求：立即结束 ffmpeg。"; }
// Whole seconds are printed as integers, so 5000 ms reads "5"; anything else goes through
// duration_text, as 2500 ms does with 2.5.
std::string stop_forced(std::chrono::milliseconds grace) {
  const auto ms = grace.count();
  const std::string seconds =
      ms % 1000 == 0 ? std::to_string(ms / 1000) : duration_text(static_cast<double>(ms) / 1000);
  return "ffmpeg 在 " + seconds + " 秒内没有退出，已强制结束。";
}

std::string task_stopped() { return "当前任务已停止。"; }
// The reach is a finished phrase, not a number. The clause about the deleted playlist appears only
// when a name is given, so pass one only after the deletion has happened.
std::string stopped_partway(std::string_view reach, const std::optional<std::string>& deleted_playlist) {
  std::string line = "已停止的文件只切到 " + std::string(reach) + "，切片不完整";
  if (deleted_playlist) line += "；已删除它的播放列表 " + valid_utf8(*deleted_playlist) + "，以免被当作完整的视频";
  return line + "。";
}
// long long holds both negative statuses and Windows' unsigned 32-bit codes, which a 32-bit int
// would turn negative.
std::string exit_code(long long status) { return "失败：ffmpeg 退出码 " + std::to_string(status); }
std::string saved_to(const std::filesystem::path& outdir) { return "完成：切片已保存到 " + path_display(outdir); }
std::string playlist_written(std::string_view name) { return "m3u8：" + valid_utf8(name); }
std::string copy_cannot_carry(std::string_view codec) {
  return "失败：复制模式无法把 " + valid_utf8(codec) +
         " 写入 MPEG-TS 切片（会变成无法播放的数据流）；请勾选“严格按秒切片”重新编码。";
}
// The segments argument stands directly before the word for segments, so it must be a phrase that
// reads on into it.
std::string rotation_lost(int degrees, std::string_view segments) {
  return "警告：视频带有 " + std::to_string(degrees) + "° 旋转信息，复制模式的 " + std::string(segments) +
         "切片会丢失它，播放时方向不对；勾选“严格按秒切片”可按正确方向重新编码。";
}
std::string rotation_lost_kind() { return "旋转信息丢失"; }
std::string encoded_entries_kind() { return "切片名写成 URI 编码"; }
std::string long_segments_kind() { return "切片比设定长"; }
std::string left_out_kind() { return "有轨道未切入"; }
std::string foreign_extension_kind() { return "扩展名与数据格式不符"; }
std::string source_damaged_kind() { return "源文件有损坏"; }
// The characters listed are the ones encoded() in playlist_uri.cpp escapes; a change to that set
// needs a change here.
std::string encoded_entries() {
  return "警告：切片名含有 %、#、? 或控制字符，播放列表中这些切片已写成 URI 编码；网页播放器（如 hls.js）可以播放，"
         "但 ffplay、mpv 等本地播放器按编码后的名字找文件，无法打开此播放列表。请换用不含这些字符的前缀。";
}
// The wording claims that the longest segment is over a tenth longer than the setting, which is
// not checked here: for a setting of 10 seconds that means above 11.
std::string long_segments(std::string_view longest, double seconds) {
  return "提示：最长的切片有 " + std::string(longest) + "，比设定的 " + duration_text(seconds) +
         " 秒长出一成以上：复制模式只能在源视频的关键帧处切开；勾选“严格按秒切片”可得到准确的时长。";
}

std::string durations_corrected(std::size_t corrected) {
  return "播放列表中 " + count(corrected) +
         " 个切片的时长与切片自身的时间戳不符（可变帧率的手机视频或录屏常见），已按切片的时间戳改正。";
}
// Place counts from 1. The last place is tested first, since its message gives a different reason
// from the others. Of three segments, the third gets that message, the first is said to be joined
// with the next, and the second to be merged into the one before.
std::string short_segment_merged(std::size_t place, std::size_t count, double seconds) {
  if (place == count)
    return "最后一个切片只有 " + duration_text(seconds) + " 秒，已并入前一个切片（播放器常在极短的末尾切片上卡住）。";
  return "第 " + std::to_string(place) + " 个切片只有 " + duration_text(seconds) + " 秒，" +
         (place == 1 ? "已与后一个切片合并" : "已并入前一个切片") + "（播放器常在极短的切片上卡住）。";
}
// An empty codec name falls back to the plain word for video, so the sentence still reads whole.
std::string independence_not_claimed(std::string_view codec) {
  return "播放列表未声明 EXT-X-INDEPENDENT-SEGMENTS：复制的 " +
         (codec.empty() ? std::string("视频") : valid_utf8(codec)) + " 切片不一定从可单独解码的画面开始。";
}
// Words damage in the source from the strongest evidence at hand: lost sound and lost frames,
// together if both occurred, then skipped data, then corrupt packets. The place is added only when
// one was seen.
std::string source_damaged(double audio_seconds_lost, std::uint64_t video_frames_lost, std::size_t corrupt_packets,
                           std::size_t skipped_data, bool strict, const DamagePlace& place) {
  std::string where;
  // Rounded outwards so that the range encloses the damage: from 61.4 to 62.2 seconds it reads
  // 00:01:01 to 00:01:03. clock_text alone would cut the end down to 00:01:02.
  if (place.seen) {
    where.append("（在 ").append(clock_text(std::floor(place.first))).append("–");
    where.append(clock_text(std::ceil(place.last))).append(" 之间）");
  }
  std::string lost;
  if (audio_seconds_lost > 0) lost += "约 " + reach_text(audio_seconds_lost, std::nullopt) + "的声音缺失";
  if (video_frames_lost > 0)
    lost += (lost.empty() ? "画面有 " : "，画面有 ") + count(video_frames_lost) + " 帧无法解码";
  // The counts of skipped places and corrupt packets are used only when no loss could be measured.
  // The last one is printed whatever its value, so the caller needs at least one sign of damage.
  if (lost.empty() && skipped_data > 0) lost = "ffmpeg 跳过了 " + count(skipped_data) + " 处无法识别的数据";
  if (lost.empty()) lost = "ffmpeg 读到 " + count(corrupt_packets) + " 个损坏的数据包";
  // Re-encoded segments have the gap filled with silence and a held picture; copied ones carry the
  // damage along, so only that text advises strict slicing.
  if (strict)
    return "警告：源文件有损坏" + where + "：" + lost + "；切片在那里补上了静音，画面停在损坏前的一帧，可以播放到底。";
  return "警告：源文件有损坏" + where + "：" + lost +
         "，已原样复制进切片，播放到那里可能花屏或卡住；勾选“严格按秒切片”可跳过损坏之处。";
}
std::string source_damaged_inside() { return "失败：源文件中间有损坏的数据"; }
std::string reason_skipped_data(std::size_t places) {
  return "原因：ffmpeg 在源文件中跳过了 " + count(places) +
         " 处无法识别的数据，原样复制的切片播放到那里会卡住；请勾选“严格按秒切片”，跳过损坏之处重新编码。";
}
std::string source_incomplete() { return "失败：切片没有覆盖整个视频"; }
// The reach is a finished phrase telling how far the slices got, as in stopped_partway.
std::string reason_incomplete(std::string_view reach) {
  return "原因：源文件不完整（下载或录制可能中断）：只切出 " + std::string(reach) + "。";
}
// States that the playlist has been deleted already and that the segments stay, so it belongs
// after a successful deletion.
std::string incomplete_playlist_deleted(std::string_view playlist) {
  return "已删除播放列表 " + valid_utf8(playlist) + "，以免被当作完整的视频；已切出的切片仍保留。";
}

std::string no_playlist(const std::filesystem::path& playlist) { return "未生成播放列表：" + path_display(playlist); }
std::string no_segments(const std::filesystem::path& first_segment) {
  return "未生成切片文件：" + path_display(first_segment);
}
// Distinct from segment_not_whole, which is for a file that has data but breaks off at its end.
std::string empty_segment(const std::filesystem::path& segment) { return "切片文件为空：" + path_display(segment); }
std::string segment_not_whole(const std::filesystem::path& segment) {
  return "切片文件不完整（末尾被截断，可能在写完后被其他程序改动）：" + path_display(segment);
}
// Both times are in seconds: where this segment ends and where the next one starts. The gap
// between them is what is missing.
std::string segment_cut_short(const std::filesystem::path& segment, double end, double next) {
  return "切片中间缺了一段：" + path_display(segment) + " 只到 " + reach_text(end, std::nullopt) + "，下一个切片却从 " +
         reach_text(next, std::nullopt) + "开始（切片可能在写完后被截断或改动）";
}
// The order of the times matters: first where the segment should start in the source, then where
// it really starts.
std::string segment_moved(const std::filesystem::path& segment, double source_time, double sliced_time) {
  return path_display(segment) + " 应从源文件的 " + reach_text(source_time, std::nullopt) + "开始，实际从 " +
         reach_text(sliced_time, std::nullopt) + "开始";
}
std::string cut_recording_kind() { return "源文件末尾被截断"; }
std::string cut_recording() {
  return "提示：源文件是被截断的 MPEG-TS（最后一个数据包不完整，录制可能中断）：最后一帧残缺，已略去，切到它之前为止。";
}
std::string silence_added_kind() { return "声音补了静音"; }
// The seconds are how much earlier the sound ends than the picture, which is also the length of
// the silence added.
std::string silence_added(double seconds) {
  return "提示：声音比画面早 " + reach_text(seconds, std::nullopt) +
         "结束，fMP4 的网页播放会停在声音结束处：声音已重新编码为 AAC，末尾补上静音，与画面一同结束（画面仍是复制的）。";
}
std::string mpegts_instead_kind() { return "已改为 .ts 切片"; }
// Takes the longest pause as finished text. Like frames_moved, it announces that slicing is being
// done again as .ts, so it fits only where that happens.
std::string picture_pauses(const std::string& longest) {
  return "警告：这个视频的画面有停顿（最长 " + longest +
         "，录屏在画面不变时常见），fMP4 的网页播放会在停顿处连声音一起跳过；已改为 MPEG-TS 切片（.ts）重新切片，播放列表照常可用。";
}
std::string frames_moved(const std::string& where) {
  return "警告：ffmpeg 把这个视频写成 fMP4 时移动了画面的时间（" + where +
         "），声音和画面会对不上；已改为 MPEG-TS 切片（.ts）重新切片，播放列表照常可用。";
}
// This and the next messages tell apart the ways a playlist can fail: no header, a listed segment
// that is not there, no end tag, no segments, and an init segment missing or empty.
std::string playlist_without_header(const std::filesystem::path& playlist) {
  return "播放列表不完整（缺少开头的 #EXTM3U）：" + path_display(playlist);
}
std::string listed_segment_missing(const std::filesystem::path& segment) {
  return "播放列表中的切片不存在：" + path_display(segment);
}
std::string playlist_without_end(const std::filesystem::path& playlist) {
  return "播放列表不完整（缺少结尾的 #EXT-X-ENDLIST）：" + path_display(playlist);
}
std::string playlist_without_segments(const std::filesystem::path& playlist) {
  return "播放列表中没有切片：" + path_display(playlist);
}
std::string init_segment_missing(const std::filesystem::path& init) {
  return "播放列表中的初始化切片不存在：" + path_display(init);
}
std::string empty_init_segment(const std::filesystem::path& init) { return "初始化切片为空：" + path_display(init); }

// The rule_ texts name no file; breaks_apples_rules puts such a finding in brackets and adds the
// playlist's path.
std::string rule_header() { return "第一行不是 #EXTM3U"; }
std::string rule_no_target() { return "缺少 #EXT-X-TARGETDURATION"; }
std::string rule_target_not_integer() { return "#EXT-X-TARGETDURATION 不是整数"; }
// Segments are counted from 1 here and in the other rule texts, in the order the playlist lists
// them.
std::string rule_bad_duration(std::size_t segment) { return "第 " + count(segment) + " 个切片的 #EXTINF 时长无法读取"; }
// Shows the unrounded length, though the rule compares the rounded one: against a target of 10, a
// segment of 10.4 seconds passes as 10, while 10.5 becomes 11 and breaks it.
std::string rule_over_target(std::size_t segment, double seconds, long long target) {
  return "第 " + count(segment) + " 个切片长 " + duration_text(seconds) +
         " 秒，四舍五入后超过 #EXT-X-TARGETDURATION:" + std::to_string(target);
}
// Names the feature that raises the requirement, then the version needed and the one found;
// #EXT-X-MAP, for example, needs 6.
std::string rule_version(long long version, long long needed, std::string_view what) {
  return "用了" + std::string(what) + "，#EXT-X-VERSION 至少应为 " + std::to_string(needed) + "，却是 " +
         std::to_string(version);
}
std::string rule_no_map() { return "切片是 fMP4，却没有 #EXT-X-MAP 指出初始化切片"; }
std::string rule_not_vod() { return "缺少 #EXT-X-PLAYLIST-TYPE:VOD"; }
std::string rule_no_endlist() { return "缺少结尾的 #EXT-X-ENDLIST"; }
std::string rule_no_segments() { return "没有切片"; }
std::string rule_bom() { return "文件以 UTF-8 的字节顺序标记（BOM）开头，RFC 8216 不允许"; }
std::string rule_lone_cr() { return "有的行以单独的 CR 结尾，RFC 8216 只允许 LF 或 CR LF"; }
std::string rule_target_zero() { return "#EXT-X-TARGETDURATION 为 0"; }
std::string rule_repeated(std::string_view tag, std::size_t times) {
  return std::string(tag) + " 出现了 " + count(times) + " 次，只能有一个";
}
std::string rule_no_extinf(std::size_t segment) { return "第 " + count(segment) + " 个切片前没有 #EXTINF"; }
std::string rule_sequence_late() { return "#EXT-X-MEDIA-SEQUENCE 出现在第一个切片之后，它必须在所有切片之前"; }
std::string rule_media_tag_in_multivariant(std::string_view tag) {
  std::string name(tag);
  // Lets a caller pass the prefix it searches for: "#EXTINF:" is shown as "#EXTINF". Only one
  // colon is removed, and a tag without one is unchanged.
  if (name.ends_with(':')) name.pop_back();
  return "多码率播放列表中出现了媒体播放列表的标签 " + name;
}
std::string rule_variant_lacks(std::size_t variant, std::string_view attribute) {
  return "第 " + count(variant) + " 个变体缺少 " + std::string(attribute);
}
std::string rule_variant_without_uri(std::size_t variant) {
  return "第 " + count(variant) + " 个变体的 #EXT-X-STREAM-INF 后面没有播放列表的 URI";
}
// Carries no number, unlike rule_variant_lacks, so several I-frame variants lacking the same
// attribute give identical lines.
std::string rule_iframe_variant_lacks(std::string_view attribute) {
  return "#EXT-X-I-FRAME-STREAM-INF 缺少 " + std::string(attribute);
}
std::string rule_one_variant() { return "只有一个变体，苹果要求多码率播放列表提供不止一个"; }
std::string cannot_start_in() { return "失败：无法在输出目录中启动 ffmpeg"; }
std::string reason_path_too_long(const std::filesystem::path& folder) {
  // The size is that of the native string: UTF-16 units on Windows, bytes on POSIX systems.
  return "原因：路径太长（" + count(folder.native().size()) + " 个字符）：" + path_display(folder);
}
std::string rendition_unreadable(const std::filesystem::path& file) {
  return "读不出多码率一档的关键帧或编码信息：" + path_display(file);
}
std::string breaks_apples_rules(const std::filesystem::path& playlist, std::string_view finding) {
  return "播放列表不符合苹果的 HLS 规范（" + std::string(finding) + "）：" + path_display(playlist);
}

// randomize_segment_names logs the same three sentences as literals of its own, so a change of
// wording has to be made in both places.
std::string renaming_started() { return "开始随机化切片文件名..."; }
std::string playlist_rewritten() { return "更新 m3u8 文件中的切片引用..."; }
std::string renaming_done() { return "随机文件名处理完成。"; }

// Done counts the finished files only; the total is the whole batch, including files that were
// never started.
std::string stopped_summary(std::size_t done, std::size_t total) {
  return "任务已停止，已完成 " + count(done) + " / " + count(total) + " 个文件。";
}
std::string failed_summary(std::size_t done, std::size_t failed) {
  return "批量完成：成功 " + count(done) + " 个，失败 " + count(failed) + " 个。";
}
std::string failed_files(const std::vector<std::string>& names) { return "失败文件：" + join(names, "；"); }
std::string done_summary(std::size_t done) { return "批量完成：共成功处理 " + count(done) + " 个文件。"; }
// The number is of files, not of warnings: one file can bring several kinds, and several files can
// share one, so it need not match the length of the list.
std::string warned_files(std::size_t files, const std::vector<std::string>& kinds) {
  return "其中 " + count(files) + " 个文件有警告：" + join(kinds, "、") + "。";
}
std::string read_the_log() { return "请查看日志。"; }
std::string exception_summary() { return "执行过程中出现异常，请查看日志。"; }

}  // namespace quillmar::texts
