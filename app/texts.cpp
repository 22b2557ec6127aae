/*
 * Holds the window's wording in one place, one function per text. Most return a fixed literal; a
 * few insert a count or folder, or append a reason. The header repeats many of these texts in its
 * comments, so a change here usually needs the same change there.
 */
#include "app/texts.hpp"

namespace window_texts {

QString inputs() { return QStringLiteral("输入文件"); }
QString input_source() { return QStringLiteral("输入来源"); }
QString pick_one() { return QStringLiteral("单文件"); }
QString pick_several() { return QStringLiteral("多选文件"); }
QString pick_folder() { return QStringLiteral("选目录"); }
QString clear_inputs() { return QStringLiteral("清空"); }
QString folder_scan_note() { return QStringLiteral("目录选择默认只扫描当前目录中的视频文件"); }
QString basic_settings() { return QStringLiteral("基本设置"); }
QString output_folder() { return QStringLiteral("输出目录"); }
QString open() { return QStringLiteral("打开"); }
QString seconds() { return QStringLiteral("时长(秒)"); }
QString extension() { return QStringLiteral("扩展名"); }
// The 10 is written out here, while the field itself starts from the SettingsFields default, so
// the two have to be changed together.
QString duration_note() { return QStringLiteral("默认时长 10 秒，网页播放建议保留 ts"); }
QString prefix() { return QStringLiteral("输出前缀"); }
QString prefix_note() { return QStringLiteral("留空时：单文件用原文件名，批量时每个文件自动用自己的文件名"); }
QString random_names() { return QStringLiteral("随机文件名（每片随机 8 位）"); }
QString playlist_group() { return QStringLiteral("可选：生成 m3u8"); }
QString make_playlist() { return QStringLiteral("生成 m3u8 播放列表"); }
QString playlist_name() { return QStringLiteral("文件名"); }
// The file name is part of the sentence and sets nothing; the name used comes from the settings
// check.
QString playlist_note() { return QStringLiteral("不填写时默认使用 playlist.m3u8"); }
QString strict() {
  return QStringLiteral("严格按秒切片（每片精准时长+关键帧对齐+重编码，切片速度较慢，更适合网页HLS）");
}
QString ladder() { return QStringLiteral("多码率（自适应）"); }
// Shown as the tooltip of the ladder checkbox, so it can be longer than a label.
QString ladder_note() {
  return QStringLiteral("同一视频转出 2 至 5 档清晰度（不超过源画面），播放器按网速自动切换；由主播放列表汇总");
}
QString pick_ffmpeg() { return QStringLiteral("选择"); }
QString start() { return QStringLiteral("开始切片"); }
QString stop() { return QStringLiteral("停止"); }
QString open_output_folder() { return QStringLiteral("打开输出目录"); }
QString clear_log() { return QStringLiteral("清空日志"); }
QString log() { return QStringLiteral("日志"); }
QString batch_progress() { return QStringLiteral("批量进度"); }
QString progress() { return QStringLiteral("进度"); }
QString no_inputs() { return QStringLiteral("未选择文件"); }
QString pick_video_title() { return QStringLiteral("选择视频文件"); }
QString pick_videos_title() { return QStringLiteral("选择多个视频文件"); }
QString pick_folder_title() { return QStringLiteral("选择视频目录"); }
QString pick_ffmpeg_title() { return QStringLiteral("选择 ffmpeg"); }
QString done_title() { return QStringLiteral("完成"); }
QString ended_title() { return QStringLiteral("结束"); }
QString notice_title() { return QStringLiteral("提示"); }
QString error_title() { return QStringLiteral("错误"); }
QString choose_files_first() { return QStringLiteral("请先选择要切片的文件。"); }
QString no_ffmpeg_found() {
  // _autodetect_ffmpeg writes this to the log rather than showing a box.
  return QStringLiteral("未检测到 ffmpeg，请把 ffmpeg.exe 放到脚本同目录、加入 PATH，或手动选择路径。");
}

// A count of 3 gives "已选择 3 个文件"; chosen_count words it slightly differently, as "已选 3 个文件".
QString chosen_files(int count) { return QStringLiteral("已选择 %1 个文件").arg(count); }
QString chosen_count(int count) { return QStringLiteral("已选 %1 个文件").arg(count); }
// The leading line break puts it on a line of its own below the text it is appended to.
QString read_the_log() { return QStringLiteral("\n请查看日志。"); }
QString first_folder_opened(const QString& folder) {
  // The folder is inserted in a single step, so a percent sign in its path is not taken for a
  // placeholder.
  return QStringLiteral("已打开第一个输出目录：%1。其余文件会输出到各自的文件名子目录中。").arg(folder);
}
QString cannot_open_folder(const QString& reason) { return QStringLiteral("无法打开目录：") + reason; }

}  // namespace window_texts
