/*
 * Turns a file, several files or a folder picked in a dialog into the window's selection and shows
 * it. Each route ends in _set_inputs(), which stores the paths, redraws the list, summary, count
 * and output preview from them, and then updates the progress row. A cancelled dialog returns
 * before that, so the earlier selection stays.
 */
#include <QLabel>

#include "app/input_list.hpp"
#include "app/path_qt.hpp"
#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "app/texts.hpp"
#include "app/video_filetypes.hpp"
#include "batch/chosen_folder.hpp"
#include "batch/texts.hpp"
#include "planning/input_files.hpp"
#include "planning/output_plan.hpp"

namespace fs = std::filesystem;

void SimpleSlicerGUI::pick_input() {
  const auto chosen = desktop_->open_file(this, window_texts::pick_video_title(), video_filetypes());
  if (!chosen) return;
  _set_inputs({path_from_qt(*chosen)});
}

void SimpleSlicerGUI::pick_inputs() {
  const QStringList chosen = desktop_->open_files(this, window_texts::pick_videos_title(), video_filetypes());
  if (chosen.isEmpty()) return;
  std::vector<fs::path> paths;
  for (const QString& c : chosen) paths.push_back(path_from_qt(c));
  _set_inputs(paths);
}

void SimpleSlicerGUI::pick_input_dir() {
  const auto folder = desktop_->open_folder(this, window_texts::pick_folder_title());
  if (!folder) return;
  // A folder that cannot be examined leaves the selection as it is.
  const auto chosen = quillmar::read_chosen_folder(path_from_qt(*folder));
  if (!chosen) return;
  // A folder without videos is reported and also leaves the selection alone; only clear_inputs()
  // passes on an empty list.
  if (chosen->videos.empty()) {
    desktop_->information(this, window_texts::notice_title(), utf8_to_qt(quillmar::texts::folder_empty()));
    return;
  }
  _set_inputs(chosen->videos);
  _log(utf8_to_qt(chosen->loaded_line));
}

void SimpleSlicerGUI::clear_inputs() { _set_inputs({}); }

void SimpleSlicerGUI::_set_inputs(const std::vector<fs::path>& paths) {
  // Set before the refresh, which reads this member: the summary and count are those of the list
  // after duplicates are dropped.
  selected_inputs = quillmar::dedupe_paths(paths);
  _refresh_inputs_view();
  // The last batch's row speaks of other files.
  session_.clear_ended();
  // Comes after clear_ended(), since the row draws whatever progress the session returns and hides
  // itself on an idle one.
  progress_row->show_view(session_.progress());
}

void SimpleSlicerGUI::_refresh_inputs_view() {
  lst_inputs->show_paths(selected_inputs);

  const auto count = selected_inputs.size();
  if (count == 0)
    var_input_summary.set(window_texts::no_inputs());
  else if (count == 1)
    var_input_summary.set(path_to_qt(selected_inputs.front()));
  else
    var_input_summary.set(window_texts::chosen_files(static_cast<int>(count)));
  lbl_input_count->setText(window_texts::chosen_count(static_cast<int>(count)));
  var_outdir.set(utf8_to_qt(quillmar::build_outdir_preview(selected_inputs)));
}
