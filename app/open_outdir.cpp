#include <system_error>

#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"
#include "base/os/file_ops.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "planning/output_plan.hpp"

namespace fs = std::filesystem;

void SimpleSlicerGUI::open_outdir() {
  if (selected_inputs.empty()) {
    desktop_->information(this, QStringLiteral("提示"), QStringLiteral("请先选择要切片的文件。"));
    return;
  }
  const auto folders = quillmar::distinct_folders(quillmar::build_output_dirs(selected_inputs));
  _open_path(folders.front());
  if (folders.size() > 1)
    _log(QStringLiteral("已打开第一个输出目录：%1。其余文件会输出到各自的文件名子目录中。")
             .arg(path_to_qt(folders.front())));
}

void SimpleSlicerGUI::_open_path(const fs::path& path) {
  const std::error_code ec = quillmar::file_ops::create_folders(path);
  quillmar::Status opened = ec ? quillmar::Status(quillmar::Error{quillmar::describe(ec, quillmar::path_display(path))})
                               : desktop_->show_folder(path);
  if (!opened)
    desktop_->error(this, QStringLiteral("错误"), QStringLiteral("无法打开目录：") + utf8_to_qt(opened.error()));
}
