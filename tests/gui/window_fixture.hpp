#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/log_view.hpp"
#include "app/path_qt.hpp"
#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"
#include "app/texts.hpp"
#include "batch/texts.hpp"
#include "ffmpeg/tool_location.hpp"
#include "gui/recording_taskbar.hpp"
#include "gui/scripted_desktop.hpp"

// How long a batch of real ffmpeg on generated clips may take, on a loaded
// 2-core machine or under Wine.
constexpr int BATCH_TIMEOUT_MS = 300000;

// The batch's closing lines as the window shows them: in the log and the
// box, and the stopped batch's box with its advice to read the log.
inline QString done_summary(std::size_t files) { return utf8_to_qt(quillmar::texts::done_summary(files)); }
inline QString stopped_summary(std::size_t done, std::size_t files) {
  return utf8_to_qt(quillmar::texts::stopped_summary(done, files));
}
inline QString stopped_box(std::size_t done, std::size_t files) {
  return stopped_summary(done, files) + window_texts::read_the_log();
}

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
  // As a user does: a click on the control, a field's text selected and
  // typed over, a switch clicked when it is not as wanted.
  void press(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
  void type(const char* name, const QString& text) const {
    QLineEdit* field = entry(name);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Keys type printable ASCII; Chinese and every other script come from
    // an input method, which commits them; a line break or another control
    // character reaches a field only pasted.
    const auto typed = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; };
    if (std::all_of(text.begin(), text.end(), typed)) {
      QTest::keyClicks(field, text);
    } else if (std::none_of(text.begin(), text.end(),
                            [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; })) {
      QInputMethodEvent committed;
      committed.setCommitString(text);
      QApplication::sendEvent(field, &committed);
    } else {
      field->setText(text);
    }
  }
  void set(const char* name, bool on) const {
    // On its box, at the left: a switch is wider than what it draws.
    QCheckBox* box = check(name);
    if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  }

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
