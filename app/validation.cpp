#include <cmath>
#include <system_error>

#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"
#include "base/duration.hpp"
#include "base/text.hpp"
#include "ffmpeg/tool_location.hpp"
#include "planning/name_rules.hpp"
#include "planning/output_plan.hpp"

namespace fs = std::filesystem;

std::optional<quillmar::Payload> SimpleSlicerGUI::_validate() {
  const QString title = QStringLiteral("错误");
  auto refuse = [&](const QString& text) -> std::optional<quillmar::Payload> {
    desktop_->error(this, title, text);
    return std::nullopt;
  };

  if (selected_inputs.empty()) return refuse(QStringLiteral("请先选择至少一个视频文件。"));

  for (const fs::path& input : selected_inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    if (status.type() == fs::file_type::not_found)
      return refuse(QStringLiteral("以下文件不存在，请重新选择：\n") + path_to_qt(input));
    if (ec) return refuse(QStringLiteral("无法检查以下文件，请确认访问权限：\n") + path_to_qt(input));
  }

  const auto seconds = quillmar::read_duration(var_seconds.get().toStdString());
  if (!seconds || !(*seconds > 0) || std::isinf(*seconds))
    return refuse(QStringLiteral("切片时长必须是大于 0 的数字，例如 10。"));

  std::string ext = quillmar::trim(var_ext.get().toStdString());
  ext.erase(0, ext.find_first_not_of('.') == std::string::npos ? ext.size() : ext.find_first_not_of('.'));
  if (ext.empty()) return refuse(QStringLiteral("扩展名不能为空，例如 ts。"));

  const fs::path ffmpeg = quillmar::find_ffmpeg(quillmar::trim(var_ffmpeg.get().toStdString()));
  if (ffmpeg.empty()) return refuse(QStringLiteral("找不到 ffmpeg，请先配置后再试。"));

  const bool make_m3u8 = var_make_m3u8.get();
  std::string playlist_name;
  if (make_m3u8) {
    playlist_name = quillmar::normalize_playlist_name(var_playlist_name.get().toStdString());
    var_playlist_name.set(utf8_to_qt(playlist_name));
  }

  quillmar::Payload payload;
  payload.tasks =
      quillmar::build_slice_tasks(selected_inputs, var_prefix.get().toStdString(), playlist_name, make_m3u8);
  payload.seconds = *seconds;
  payload.ext = ext;
  payload.ffmpeg = ffmpeg;
  payload.strict = var_strict.get();
  payload.make_m3u8 = make_m3u8;
  payload.random_mode = var_random.get();
  return payload;
}
