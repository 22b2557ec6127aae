#include "batch/texts.hpp"

#include "base/path_text.hpp"

namespace quillmar::texts {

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

}  // namespace quillmar::texts
