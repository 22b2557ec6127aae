#pragma once

#include <QCoreApplication>
#include <filesystem>

#include "app/desktop.hpp"

// A desktop for the benches that drive the window: no dialogs, and the
// completion box only records its title (and, if asked, ends the run).
class EndingDesktop final : public Desktop {
 public:
  explicit EndingDesktop(bool quit_on_box) : quit_on_box_(quit_on_box) {}

  QString title;
  std::optional<QString> open_file(QWidget*, const QString&, const std::vector<FileFilter>&) override { return {}; }
  QStringList open_files(QWidget*, const QString&, const std::vector<FileFilter>&) override { return {}; }
  std::optional<QString> open_folder(QWidget*, const QString&) override { return {}; }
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
