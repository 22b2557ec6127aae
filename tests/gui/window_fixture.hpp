#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/log_view.hpp"
#include "app/path_qt.hpp"
#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "ffmpeg/tool_location.hpp"
#include "gui/recording_taskbar.hpp"
#include "gui/scripted_desktop.hpp"

// A window whose dialogs and boxes are scripted, reached as a user reaches
// it: its controls by name, its dialogs through the script.
struct Window {
  ScriptedDesktop* desktop = new ScriptedDesktop;
  std::vector<RecordingTaskbar::Call> taskbar;
  int attention_asks = 0;
  SimpleSlicerGUI window;
  QSignalSpy finished{&window, &SimpleSlicerGUI::batch_finished};

  explicit Window(quillmar::BatchTools tools = quillmar::BatchTools::real())
      : window(std::unique_ptr<Desktop>(desktop), std::move(tools), nullptr,
               std::make_unique<RecordingTaskbar>(taskbar, attention_asks)) {}

  template <typename W>
  W* find(const char* name) const {
    W* widget = window.findChild<W*>(QLatin1String(name));
    if (!widget) qFatal("no widget named %s", name);
    return widget;
  }
  QLineEdit* entry(const char* name) const { return find<QLineEdit>(name); }
  QCheckBox* check(const char* name) const { return find<QCheckBox>(name); }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  LogView* txt() const { return find<LogView>("txt"); }
  QListWidget* inputs() const { return find<QListWidget>("lst_inputs"); }
  ProgressRow* progress() const { return find<ProgressRow>("progress_row"); }
  // The row's bar and its text: its only ones.
  QProgressBar* progress_bar() const { return progress()->findChild<QProgressBar*>(); }
  QLabel* progress_text() const { return progress()->findChild<QLabel*>(); }

  QString log() const { return txt()->toPlainText(); }
  // A click, as the user makes it: nothing happens on a disabled button.
  void press(const char* name) const { button(name)->click(); }
  void type(const char* name, const QString& text) const { entry(name)->setText(text); }
  void set(const char* name, bool on) const { check(name)->setChecked(on); }

  // Picks the paths in the several-files dialog; none clears the selection.
  void choose(const std::vector<std::filesystem::path>& paths) const {
    if (paths.empty()) return press("btn_clear_inputs");
    QStringList answer;
    for (const auto& p : paths) answer << path_to_qt(p);
    desktop->files_answers.push_back(answer);
    press("btn_pick_inputs");
  }
  // Waits until the window has had `count` completion steps.
  bool wait_finished(int timeout_ms = 30000, qsizetype count = 1) const {
    return QTest::qWaitFor([&] { return finished.count() >= count; }, timeout_ms);
  }
  // Presses Start and waits for the completion step; the worker queued its
  // last line before it, and what the pump has not shown yet is shown now.
  bool run(int timeout_ms = 30000) const {
    const qsizetype next = finished.count() + 1;
    press("btn_start");
    if (!wait_finished(timeout_ms, next)) return false;
    txt()->drain(std::chrono::hours(1));
    return true;
  }
  QString box() const { return desktop->boxes.empty() ? QString() : desktop->boxes.back().text; }
};

inline void touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

inline QStringList list_rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

inline QString q(const std::filesystem::path& p) { return path_to_qt(p); }

// The ffmpeg the tests put alone on PATH, as the program search names it.
inline std::filesystem::path ffmpeg_on_path() { return quillmar::path_string_form(FFMPEG_PROGRAM); }

inline void put_ffmpeg_on_path() { qputenv("PATH", QFile::encodeName(q(ffmpeg_on_path().parent_path()))); }
