#include "ffmpeg/failure_reason.hpp"

#include <array>

#include "base/text.hpp"
#include "ffmpeg/progress.hpp"

namespace quillmar {

namespace {

struct Cause {
  std::string_view says;  // what ffmpeg writes
  std::string_view means;
};

// Most telling first: a full disk also makes the muxer fail, a missing
// index also makes the input unreadable.
constexpr std::array CAUSES{
    Cause{"No space left on device", "磁盘空间已满，切片没有写完；请清理输出目录所在的磁盘后重试。"},
    Cause{"Permission denied", "没有权限读取输入文件或写入输出目录；请检查它们的权限。"},
    Cause{"File name too long", "文件名或路径太长；请缩短前缀或文件名，或把文件移到层级较浅的文件夹。"},
    // A file that is no video at all: the demuxer guessed from its name.
    Cause{"misdetection possible",
          "ffmpeg 读不懂输入文件：它不是 ffmpeg 能读取的视频，或者已损坏；请确认它能正常播放。"},
    Cause{"moov atom not found",
          "输入文件不完整或已损坏（缺少 MP4/MOV 的索引，常见于没有下载完或录制中断的文件）；请换用完整的文件。"},
    Cause{"Invalid data found when processing input",
          "ffmpeg 读不懂输入文件：它不是 ffmpeg 能读取的视频，或者已损坏；请确认它能正常播放。"},
    Cause{"matches no streams", "输入文件中没有可切片的视频；请确认它是视频文件。"},
    Cause{"does not contain any stream", "输入文件中没有可切片的视频；请确认它是视频文件。"},
    Cause{"not currently supported in container", "输入的编码格式放不进切片的格式；请勾选“严格按秒切片”重新编码。"},
    Cause{"Could not find tag for codec", "输入的编码格式放不进切片的格式；请勾选“严格按秒切片”重新编码。"},
    Cause{"Decoder (codec", "这个 ffmpeg 不能解码输入的编码格式；请换用完整版的 ffmpeg。"},
    Cause{"No such filter", "这个 ffmpeg 缺少严格切片转换画面所需的滤镜（如 zscale）；请换用完整版的 ffmpeg。"},
    Cause{"Unknown encoder", "这个 ffmpeg 缺少严格切片所需的编码器（libx264 或 aac）；请换用完整版的 ffmpeg。"},
    Cause{"No such file or directory", "找不到文件或文件夹：输入文件可能已被移动或删除。"},
};

// ffmpeg's closing words, which say that it failed but not why.
bool says_nothing(std::string_view line) {
  return line.empty() || line == "Conversion failed!" || line.starts_with("Exiting normally") ||
         line.starts_with("video:") || line.starts_with("Press [q]") ||
         line.find("frames left in the queue") != std::string_view::npos ||
         line.find("Qavg:") != std::string_view::npos;
}

// A quoted line is kept short: 300 bytes, cut at a character boundary.
std::string quoted(const std::string& line) {
  constexpr std::size_t LONGEST = 300;
  if (line.size() <= LONGEST) return "“" + line + "”";
  std::size_t cut = LONGEST;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return "“" + line.substr(0, cut) + "……”";
}

bool reads_as_an_error(std::string_view line) {
  for (const std::string_view word : {"rror", "nvalid", "No such", "ailed", "annot", "not found", "nsupported"})
    if (line.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

bool is_progress_line(std::string_view line) { return read_progress_line(line).kind == ProgressLine::Kind::progress; }

std::string failure_reason(const std::vector<std::string>& last_lines) {
  for (const Cause& cause : CAUSES)
    for (auto line = last_lines.rbegin(); line != last_lines.rend(); ++line)
      if (line->find(cause.says) != std::string::npos) return "原因：" + std::string(cause.means);
  // The first error of ffmpeg's last words names the cause; those after it
  // are its consequences. Without one, its last message.
  std::string last;
  for (const std::string& line : last_lines) {
    const std::string text = trim(line);
    if (says_nothing(text) || is_progress_line(text)) continue;
    if (reads_as_an_error(text)) return "原因：ffmpeg 报告" + quoted(text) + "。";
    last = text;
  }
  if (last.empty()) return {};
  return "原因：ffmpeg 的最后一条消息是" + quoted(last) + "。";
}

}  // namespace quillmar
