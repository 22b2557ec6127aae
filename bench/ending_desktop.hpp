#pragma once

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>
#include <filesystem>

#include "app/desktop.hpp"

// A desktop for the benches that drive the window: its dialogs answer with
// what the bench picks, and the completion box only records its title (and,
// if asked, ends the run).
class EndingDesktop final : public Desktop {
 public:
  explicit EndingDesktop(bool quit_on_box) : quit_on_box_(quit_on_box) {}

  QString title;
  QStringList files;
  std::optional<QString> folder;
  std::optional<QString> open_file(QWidget*, const QString&, const std::vector<FileFilter>&) override { return {}; }
  QStringList open_files(QWidget*, const QString&, const std::vector<FileFilter>&) override { return files; }
  std::optional<QString> open_folder(QWidget*, const QString&) override { return folder; }
  void information(QWidget*, const QString& t, const QString&) override { finish(t); }
  void warning(QWidget*, const QString& t, const QString&) override { finish(t); }
  void error(QWidget*, const QString& t, const QString&) override { finish(t); }
  quillmar::Status show_folder(const std::filesystem::path&) override { return quillmar::Done{}; }

 private:
  void finish(const QString& t) {
    title = t;
    if (quit_on_box_) QCoreApplication::quit();
  }
  bool quit_on_box_;
};

// Presses the window's button of that name, as a user does.
inline void press(const QWidget& window, const char* name) {
  window.findChild<QPushButton*>(QLatin1String(name))->click();
}
