/*
 * Forwards to a window's private state and handlers, so that a test can inspect or call them
 * without going through the screen. It holds references only and keeps no state of its own: what a
 * test writes through them changes the window itself. The window must therefore outlive this
 * object.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/simple_slicer_gui.hpp"

// The tests' one way into the window's private parts: its holders, widgets
// and handlers under their own names. `window` is the window itself.
class WindowTestAccess {
 public:
  explicit WindowTestAccess(SimpleSlicerGUI& w) : window(w) {}

  // Stays the first data member: members are initialised in declaration order, and every reference
  // below binds through this one.
  SimpleSlicerGUI& window;

  quillmar::ProcSlot& proc = window.proc;
  std::atomic<bool>& stop_flag = window.stop_flag;
  quillmar::LogQueue& log_queue = window.log_queue;
  std::vector<std::filesystem::path>& selected_inputs = window.selected_inputs;

  TextVar& var_input_summary = window.var_input_summary;
  TextVar& var_outdir = window.var_outdir;
  TextVar& var_seconds = window.var_seconds;
  TextVar& var_ext = window.var_ext;
  TextVar& var_prefix = window.var_prefix;
  FlagVar& var_random = window.var_random;
  FlagVar& var_make_m3u8 = window.var_make_m3u8;
  TextVar& var_playlist_name = window.var_playlist_name;
  FlagVar& var_strict = window.var_strict;
  TextVar& var_ffmpeg = window.var_ffmpeg;

  // References to const pointers: a test can change the widget but cannot make the window's
  // pointer point elsewhere.
  QLabel* const& lbl_input_count = window.lbl_input_count;
  QListWidget* const& lst_inputs = window.lst_inputs;
  QLineEdit* const& ent_prefix = window.ent_prefix;
  QLineEdit* const& ent_playlist = window.ent_playlist;
  QPushButton* const& btn_start = window.btn_start;
  QPushButton* const& btn_stop = window.btn_stop;
  QPlainTextEdit* const& txt = window.txt;
  ProgressRow* const& progress_row = window.progress_row;

  // Direct calls, not clicks: a disabled button does not hold them back, unlike Window::press in
  // the fixture.
  void pick_input() { window.pick_input(); }
  void pick_inputs() { window.pick_inputs(); }
  void pick_input_dir() { window.pick_input_dir(); }
  void clear_inputs() { window.clear_inputs(); }
  void open_outdir() { window.open_outdir(); }
  void pick_ffmpeg() { window.pick_ffmpeg(); }
  void start() { window.start(); }
  void stop() { window.stop(); }
  void clear_log() { window.clear_log(); }

  void _log(const QString& text) { window._log(text); }
  std::size_t _drain_log_queue(std::chrono::nanoseconds budget) { return window._drain_log_queue(budget); }
  void _set_inputs(const std::vector<std::filesystem::path>& paths) { window._set_inputs(paths); }
  std::optional<quillmar::Payload> _validate() { return window._validate(); }
};
