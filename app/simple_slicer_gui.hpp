#pragma once

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop.hpp"
#include "app/taskbar.hpp"
#include "app/value_holder.hpp"
#include "batch/batch_events.hpp"
#include "batch/batch_runner.hpp"
#include "batch/batch_session.hpp"
#include "batch/payload.hpp"

class InputList;
class QGroupBox;
class QHBoxLayout;
class LogView;
class ProgressRow;
class QLabel;
class QPushButton;

// The one window of the program: settings, the input selection, the log and
// the state shared with a running batch. Every control has its name as its
// object name (`btn_start`, `ent_prefix`, `lst_inputs`, `txt`, …).
class SimpleSlicerGUI : public QMainWindow, private quillmar::BatchEvents {
  Q_OBJECT

 public:
  explicit SimpleSlicerGUI(std::unique_ptr<Desktop> desktop,
                           quillmar::BatchTools batch_tools = quillmar::BatchTools::real(), QWidget* parent = nullptr,
                           std::unique_ptr<Taskbar> taskbar = system_taskbar());
  ~SimpleSlicerGUI() override;

 signals:
  // Start passed validation and the batch's worker runs.
  void batch_started();
  // The batch's completion step: the buttons are idle again; the box with
  // `summary` comes next.
  void batch_finished(bool ok, const QString& summary);

 private:
  // The batch's worker and the state it shares with the window.
  quillmar::BatchSession session_;
  std::vector<std::filesystem::path> selected_inputs;

  TextVar var_input_summary;
  TextVar var_outdir;
  TextVar var_seconds;
  TextVar var_ext;
  TextVar var_prefix;
  FlagVar var_random;
  FlagVar var_make_m3u8;
  TextVar var_playlist_name;
  FlagVar var_strict;
  FlagVar var_ladder;
  TextVar var_ffmpeg;

  QLabel* lbl_input_count = nullptr;
  InputList* lst_inputs = nullptr;
  QLineEdit* ent_prefix = nullptr;
  QLineEdit* ent_playlist = nullptr;
  QCheckBox* chk_ladder = nullptr;
  QPushButton* btn_start = nullptr;
  QPushButton* btn_stop = nullptr;
  LogView* txt = nullptr;
  ProgressRow* progress_row = nullptr;

  // Buttons.
  void pick_input();
  void pick_inputs();
  void pick_input_dir();
  void clear_inputs();
  void open_outdir();
  void pick_ffmpeg();
  void start();
  void stop();
  void clear_log();

  // Everything else.
  void _on_toggle_m3u8();
  // The ladder re-encodes into a playlist: it is offered only with both.
  void _on_toggle_encoding();
  void _on_toggle_random();
  void _log(const QString& text);
  void _poll_log();
  void _set_inputs(const std::vector<std::filesystem::path>& paths);
  void _refresh_inputs_view();
  void _autodetect_ffmpeg();
  std::optional<quillmar::Payload> _validate();
  void _open_path(const std::filesystem::path& path);
  // Worker side: hands the completion step to the UI thread and returns.
  void batch_ended(const quillmar::BatchEnd& end) override;

  void _build_ui(std::unique_ptr<Taskbar> taskbar);
  // One builder per part of the window.
  QGroupBox* _build_inputs();
  QGroupBox* _build_settings();
  QGroupBox* _build_ffmpeg();
  void _build_buttons(QHBoxLayout* row);
  QGroupBox* _build_log();
  void _complete(bool ok, const QString& summary);

  std::unique_ptr<Desktop> desktop_;
};
