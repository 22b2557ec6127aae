/*
 * Gathers the window's values into one SettingsFields, lets check_settings judge them, and returns
 * the payload, or nothing once an error box has shown the reason.
 */
#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"
#include "app/texts.hpp"
#include "batch/settings_check.hpp"

std::optional<quillmar::Payload> SimpleSlicerGUI::_validate() {
  quillmar::SettingsFields fields;
  fields.inputs = selected_inputs;
  fields.seconds = var_seconds.get().toStdString();
  fields.ext = var_ext.get().toStdString();
  fields.prefix = var_prefix.get().toStdString();
  fields.playlist_name = var_playlist_name.get().toStdString();
  fields.ffmpeg = var_ffmpeg.get().toStdString();
  fields.make_m3u8 = var_make_m3u8.get();
  fields.strict = var_strict.get();
  fields.random_mode = var_random.get();
  // Otherwise the field keeps its SettingsFields default.
  if (var_ladder.get()) fields.ladder = "auto";
  auto payload = quillmar::check_settings(fields);
  if (!payload) {
    desktop_->error(this, window_texts::error_title(), utf8_to_qt(payload.error()));
    return std::nullopt;
  }
  // The field shows the playlist name as it will be written.
  if (fields.make_m3u8) var_playlist_name.set(utf8_to_qt(payload->tasks.front().playlist_name));
  // Moved out last, because the line above still reads the first task.
  return std::move(*payload);
}
