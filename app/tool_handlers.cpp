/*
 * Fills the ffmpeg path field, from a search at startup or from the user's choice in a dialog.
 */
#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"
#include "app/texts.hpp"
#include "app/video_filetypes.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "ffmpeg/tool_location.hpp"

void SimpleSlicerGUI::_autodetect_ffmpeg() {
  // A path already there is kept; blanks alone count as none.
  if (!quillmar::trim(var_ffmpeg.get().toStdString()).empty()) return;
  const auto found = quillmar::find_ffmpeg("");
  if (!found.empty()) {
    var_ffmpeg.set(path_to_qt(found));
    return;
  }
  _log(window_texts::no_ffmpeg_found());
}

void SimpleSlicerGUI::pick_ffmpeg() {
  const auto chosen = desktop_->open_file(this, window_texts::pick_ffmpeg_title(), ffmpeg_filetypes());
  // Without a choice the field stays as it was.
  if (chosen) var_ffmpeg.set(*chosen);
}
