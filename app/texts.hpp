#pragma once

#include <QString>

// Every text the window shows of its own; the batch's lines are in
// batch/texts.
namespace window_texts {

QString inputs();            // "输入文件"
QString input_source();      // "输入来源"
QString pick_one();          // "单文件"
QString pick_several();      // "多选文件"
QString pick_folder();       // "选目录"
QString clear_inputs();      // "清空"
QString folder_scan_note();  // "目录选择默认只扫描当前目录中的视频文件"
QString basic_settings();    // "基本设置"
QString output_folder();     // "输出目录"
QString open();              // "打开"
QString seconds();           // "时长(秒)"
QString extension();         // "扩展名"
QString duration_note();     // "默认时长 10 秒，网页播放建议保留 ts"
QString prefix();            // "输出前缀"
QString prefix_note();     // "留空时：单文件用原文件名，批量时每个文件自动用自己的文件名"
QString random_names();    // "随机文件名（每片随机 8 位）"
QString playlist_group();  // "可选：生成 m3u8"
QString make_playlist();   // "生成 m3u8 播放列表"
QString playlist_name();   // "文件名"
QString playlist_note();   // "不填写时默认使用 playlist.m3u8"
QString strict();
QString ladder();
QString ladder_note();
QString pick_ffmpeg();         // "选择"
QString start();               // "开始切片"
QString stop();                // "停止"
QString open_output_folder();  // "打开输出目录"
QString clear_log();           // "清空日志"
QString log();                 // "日志"
QString batch_progress();      // "批量进度"
QString progress();            // "进度"
QString no_inputs();           // "未选择文件", the input summary while none is chosen
QString pick_video_title();    // "选择视频文件"
QString pick_videos_title();   // "选择多个视频文件"
QString pick_folder_title();   // "选择视频目录"
QString pick_ffmpeg_title();   // "选择 ffmpeg"
QString done_title();          // "完成"
QString ended_title();         // "结束"
QString notice_title();        // "提示"
QString error_title();         // "错误"
QString choose_files_first();  // "请先选择要切片的文件。"
QString no_ffmpeg_found();
// "已选择 N 个文件", the input summary of several files.
QString chosen_files(int count);
// "已选 N 个文件", under the inputs.
QString chosen_count(int count);
// Appended to a box that is not "完成".
QString read_the_log();
QString first_folder_opened(const QString& folder);
QString cannot_open_folder(const QString& reason);

}  // namespace window_texts
