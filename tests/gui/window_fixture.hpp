#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"
#include "ffmpeg/tool_location.hpp"
#include "gui/recording_taskbar.hpp"
#include "gui/scripted_desktop.hpp"
#include "gui/window_access.hpp"

// A window whose dialogs and boxes are scripted.
struct Window {
  ScriptedDesktop* desktop = new ScriptedDesktop;
  std::vector<RecordingTaskbar::Call> taskbar;
  SimpleSlicerGUI window{std::unique_ptr<Desktop>(desktop), quillmar::BatchTools::real(), nullptr,
                         std::make_unique<RecordingTaskbar>(taskbar)};
  WindowTestAccess gui{window};

  QString log() const { return gui.txt->toPlainText(); }
  QPushButton* button(const QString& text) const {
    for (auto* b : window.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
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
