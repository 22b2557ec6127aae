/*
 * Opens the output folder of the current selection on the desktop. open_outdir() derives the
 * distinct folders from the inputs and passes the first to _open_path(), which creates it before
 * showing it.
 */
#include <system_error>

#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"
#include "app/texts.hpp"
#include "base/os/file_ops.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "planning/output_plan.hpp"

namespace fs = std::filesystem;

void SimpleSlicerGUI::open_outdir() {
  if (selected_inputs.empty()) {
    desktop_->information(this, window_texts::notice_title(), window_texts::choose_files_first());
    return;
  }
  const auto folders = quillmar::distinct_folders(quillmar::build_output_dirs(selected_inputs));
  // With three distinct folders only the first opens, and the log names it.
  _open_path(folders.front());
  if (folders.size() > 1) _log(window_texts::first_folder_opened(path_to_qt(folders.front())));
}

void SimpleSlicerGUI::_open_path(const fs::path& path) {
  const std::error_code ec = quillmar::file_ops::create_folders(path);
  // A folder that could not be created is not handed to the desktop; either failure ends in the
  // one error box below.
  quillmar::Status opened = ec ? quillmar::Status(quillmar::Error{quillmar::describe(ec, quillmar::path_display(path))})
                               : desktop_->show_folder(path);
  if (!opened)
    desktop_->error(this, window_texts::error_title(), window_texts::cannot_open_folder(utf8_to_qt(opened.error())));
}
